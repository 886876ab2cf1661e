/*
 * Starts the program's opening of its data in child processes, kills them or runs them side by
 * side, and then opens the same folder in the test process. Every test ends in
 * expectTheNextStartOpens, which checks the database, the row count and the exact files left
 * behind. Kill moments are either random delays or chosen system calls, and each round begins from
 * a freshly prepared folder so that an earlier round can't help a later one.
 */
#include "shell/startup.h"
#include "store/key_vault.h"
#include "support/traced_child.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace qb {
namespace {

// Start-ups in child processes of their own: two side by side, or one killed at a random moment.
class InterruptedStart : public ::testing::Test {
protected:
    // This must match the path that a start creates below the base folder it is given, since the
    // tests place and look for files here themselves.
    QString folder() const { return base.filePath(QStringLiteral("Vorlanthe Industries/Quillbrook/Preview")); }
    QString databasePath() const { return folder() + QStringLiteral("/practice.sqlite3"); }
    QString keyPath() const { return folder() + QStringLiteral("/practice.key"); }

    static void begin(QProcess& child, const QStringList& arguments) {
        child.start(QStringLiteral(QB_STARTUP_CHILD), arguments);
        ASSERT_TRUE(child.waitForStarted());
    }
    // A start killed after the delay; it may have finished by then, which is a moment too.
    void startAndKill(std::chrono::microseconds delay) {
        QProcess child;
        begin(child, {base.path()});
        std::this_thread::sleep_for(delay);
        // The kill can't be caught on Unix, so the child gets no chance to tidy up. Waiting
        // afterwards makes sure it is gone, with its locks released, before the next start.
        child.kill();
        child.waitForFinished();
    }
    std::chrono::microseconds randomMoment() {
        // From 0 to 0.6 seconds, both ends included, counted from when the child is known to have
        // started.
        return std::chrono::microseconds(std::uniform_int_distribution<int>(0, 600000)(random));
    }
    // The next start opens the data with the key that is there, and leaves behind nothing but the data and its key.
    void expectTheNextStartOpens(std::int64_t appointments) {
        {
            // The inner block closes the store before the folders are listed, because an open
            // database may keep side files next to it.
            const StartupOutcome next = openPracticeData(base.path());
            ASSERT_EQ(next.screen, FirstScreen::Desktop);
            Database& db = next.session.store->database;
            EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA quick_check")).text(), QStringLiteral("ok"));
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM appointments")).integer(), appointments);
        }
        // Hidden and system entries are included so that a forgotten temporary file of any kind
        // fails the comparison. The lock file is expected to remain.
        EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList({QStringLiteral("practice.key"), QStringLiteral("practice.lock"),
                               QStringLiteral("practice.sqlite3")}));
        EXPECT_EQ(QDir(protection()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList({QStringLiteral("master.key"), QStringLiteral("master.lock")}));
    }
    // Children inherit this variable, so they and the test process share one protection folder. It
    // lies apart from the base folder and isn't emptied between rounds.
    static QString protection() { return qEnvironmentVariable("QUILLBROOK_PROTECTION_DIR"); }

    QTemporaryDir base;
    // Must stay above the generator, which is initialised from it. The tests print it on failure
    // so that the delays can be repeated.
    const unsigned seed = std::random_device{}();
    std::mt19937 random{seed};
};

TEST_F(InterruptedStart, TwoFirstStartsAtOnceMakeOneKeyAndTheSecondIsToldTheDataIsOpen) {
    QProcess one;
    QProcess two;
    // With "hold" a child reports its screen and then stays until its input is closed. Both are
    // therefore alive together, and the loser can't find the data already released.
    begin(one, {base.path(), QStringLiteral("hold")});
    begin(two, {base.path(), QStringLiteral("hold")});
    QStringList screens;
    for (QProcess* child : {&one, &two}) {
        ASSERT_TRUE(child->waitForReadyRead(30000));
        screens << QString::fromUtf8(child->readLine()).trimmed();
    }
    // Either child may win, so the answers are sorted before they are compared.
    screens.sort();
    EXPECT_EQ(screens, QStringList({QStringLiteral("already-open"), QStringLiteral("desktop")}));
    for (QProcess* child : {&one, &two}) {
        child->closeWriteChannel();
        ASSERT_TRUE(child->waitForFinished());
    }
    // The stored key has to open the stored database, which would fail if the two children had
    // each left a part of their own.
    const QString key = *KeyVault::load(keyPath());
    EXPECT_NO_THROW(KeyVault::openEncrypted(databasePath(), key));
    expectTheNextStartOpens(0);
}

TEST_F(InterruptedStart, AFirstStartKilledAtAnyMomentLeavesDataTheNextStartOpens) {
    SCOPED_TRACE(seed);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // Removing the whole base makes each round a true first start, with neither key nor
        // database.
        QDir(base.path()).removeRecursively();
        QDir().mkpath(base.path());
        startAndKill(randomMoment());
        expectTheNextStartOpens(0);
    }
}

TEST_F(InterruptedStart, AStartKilledAtEveryStepOfTakingTheLockLeavesDataTheNextStartOpens) {
    const std::string program = QB_STARTUP_CHILD;
    const std::string dataBase = base.path().toStdString();
    const auto start = [&] {
        // The child prints its screen name, which would otherwise mix with the test's output; the
        // redirection survives the exec.
        std::freopen("/dev/null", "w", stdout);
        test::traceFromHere();
        ::execl(program.c_str(), program.c_str(), dataBase.c_str(), static_cast<char*>(nullptr));
    };
    const std::string lock = "/practice.lock";
    // A complete run without a kill comes first, to learn how many calls there are to choose from.
    const test::TracedEnd whole = test::runTraced(start, std::nullopt, lock);
    ASSERT_FALSE(whole.killed);
    // Every call from the lock file's opening until the lock is taken and described, then points over the rest.
    for (long at : test::killPoints(whole.calls, 16, 8)) {
        SCOPED_TRACE(at);
        QDir(base.path()).removeRecursively();
        QDir().mkpath(base.path());
        // If the child finished before reaching the chosen call, the round would prove nothing, so
        // the kill itself is checked.
        EXPECT_TRUE(test::runTraced(start, at, lock).killed);
        expectTheNextStartOpens(0);
    }
}

TEST_F(InterruptedStart, AMigrationKilledAtAnyMomentKeepsEveryRow) {
    SCOPED_TRACE(seed);
    // An older diary, whose rebuild copies every row, with many rows to copy.
    QTemporaryDir older;
    const QString olderDatabase = older.filePath(QStringLiteral("practice.sqlite3"));
    const QString olderKey = older.filePath(QStringLiteral("practice.key"));
    const QString key = KeyVault::create(olderKey);
    {
        // The block closes this database before the rounds copy it, as only the .sqlite3 file and
        // the key are copied.
        Database db = KeyVault::openEncrypted(olderDatabase, key);
        // The recursive query counts from 1 to 50000, giving that many appointments, all for the
        // one patient that the foreign key needs.
        db.exec(QStringLiteral(R"sql(
CREATE TABLE practices(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE);
CREATE TABLE patients(practice INTEGER NOT NULL REFERENCES practices(id), file INTEGER NOT NULL, name TEXT NOT NULL,
  dob TEXT NOT NULL, phone TEXT NOT NULL, PRIMARY KEY(practice,file));
CREATE TABLE appointments(id INTEGER PRIMARY KEY, practice INTEGER NOT NULL, file INTEGER NOT NULL, day TEXT NOT NULL,
  start INTEGER NOT NULL, finish INTEGER NOT NULL, practitioner TEXT NOT NULL, room TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'Booked' CHECK(status IN ('Booked','Arrived','Cancelled','Completed')),
  FOREIGN KEY(practice,file) REFERENCES patients(practice,file));
INSERT INTO practices VALUES(1,'Acme');
INSERT INTO patients VALUES(1,1,'Ann','1980-01-01','082');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<50000)
INSERT INTO appointments SELECT i,1,1,'2024-02-01',480,510,'Dr A','Room 1','Completed' FROM n;
)sql"));
    }
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // The folder must be emptied first: QFile::copy doesn't overwrite, and a database already
        // migrated would leave nothing to interrupt.
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        ASSERT_TRUE(QFile::copy(olderDatabase, databasePath()) && QFile::copy(olderKey, keyPath()));
        startAndKill(randomMoment());
        // The kill may fall before, during or after the rebuild, and the count must be 50000 in
        // each case; a half-copied table would show fewer.
        expectTheNextStartOpens(50000);
    }
}

}  // namespace
}  // namespace qb
