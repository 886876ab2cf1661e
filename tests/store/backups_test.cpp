/*
 * Exercises Store's backup and restore end to end on real files: what a finished copy holds, who
 * may ask for one, what a refusal leaves untouched, and what remains when the process dies midway.
 * The fixture turns the callback calls createBackup and restoreBackup into plain calls returning
 * an exception_ptr, where null means success. The tests share one live store, a Backups folder and
 * a private temporary folder, all reached through the fixture. The later fixture repeats the same
 * operations in child processes killed at measured points, so the parent closes its own store
 * before a child opens the live file.
 */
#include "store/backup_files.h"
#include "store/key_vault.h"
#include "store/permissions.h"
#include "support/accounts_fixture.h"
#include "support/completion.h"
#include "support/traced_child.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <map>

namespace qb {
namespace {

using test::awaitCompletion;
using test::failureText;

// Has to differ from test::testKey(): one test offers the live key for a file written under this
// one and expects WrongKey.
const QString kOtherKey = QStringLiteral("ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100");

// A file that can't be opened gives the same empty array as an empty file, so compare the result
// with known, non-empty bytes when the file's existence matters.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mask keeps just the nine permission bits, and the match is exact: 0640 fails against 0600,
// and so does 0400. A path that stat can't read counts as a mismatch.
bool ownerOnly(const QString& path, mode_t mode) {
    struct stat status {};
    return ::stat(path.toUtf8().constData(), &status) == 0 && (status.st_mode & 0777) == mode;
}

// Ordering by id gives the names in a fixed order, so callers can compare the whole list with ==.
QStringList practiceNames(Database& db) {
    QStringList names;
    for (const Row& row : db.rows(QStringLiteral("SELECT name FROM practices ORDER BY id")))
        names << row.text(QStringLiteral("name"));
    return names;
}

// A practice database made by another installation under its own key, or plain when no key is given.
void writeForeignDatabase(const QString& path, const std::optional<QString>& key, const QString& practice) {
    Database db = key ? KeyVault::openEncrypted(path, *key) : Database::open(path);
    // Store takes a key even when the file is plain; kOtherKey then just fills the argument, and
    // the file stays unencrypted because it was opened with Database::open.
    Store foreign(std::move(db), key.value_or(kOtherKey));
    test::addPracticeRow(foreign, practice);
    // Leaves the rows in one self-contained file: if the database is in WAL mode, this switch
    // folds the log into the main file and drops the side files, so a restore given this path
    // alone sees the practice.
    foreign.database.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

class BackupTest : public test::StaffTest {
protected:
    void SetUp() override {
        StaffTest::SetUp();
        // Restores make their staging folder here, so a test sees only its own.
        ASSERT_TRUE(QDir().mkpath(temporary()));
        // Qt takes its temporary path from TMPDIR on Unix, and the folder must already exist by
        // then. The variable belongs to the whole process, so children started by a test inherit
        // it and stage in the same place.
        qputenv("TMPDIR", temporary().toUtf8());
        setUpStaff();
    }

    QString temporary() const { return folder.filePath(QStringLiteral("tmp")); }
    // SetUp doesn't create the Backups folder. Tests that write a file there themselves call
    // mkpath first, while the others leave the folder to createBackup.
    QString backupPath(const QString& name) const { return folder.filePath(QStringLiteral("Backups/") + name); }

    // The inner lambda captures by reference, which is sound because the call returns with the
    // outcome, after done has been called. The result is null on success.
    std::exception_ptr backup(const QString& path, CopyProgress progress = {}) {
        return awaitCompletion([&](Completion done) { store->createBackup(path, done, progress); });
    }
    // Without sourceKey, a backup under the live key or a plain one can be restored; one made
    // under another key ends in WrongKey.
    std::exception_ptr restore(const QString& path, std::optional<QString> sourceKey = std::nullopt) {
        return awaitCompletion([&](Completion done) { store->restoreBackup(path, done, sourceKey); });
    }

    // Reads through the store's current connection, so after a restore it also shows that the open
    // store has moved to the new data.
    QStringList livePractices() { return practiceNames(store->database); }
    QStringList leftInTemporary() const { return QDir(temporary()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
};

TEST_F(BackupTest, ExistingTargetIsNeverOverwritten) {
    const QString path = backupPath(QStringLiteral("practice-1.sqlite3"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("someone else's file");
    // QFile buffers writes, so the file is closed to put the bytes on disk before the backup meets
    // it.
    existing.close();

    const std::exception_ptr failure = backup(path);
    EXPECT_EQ(failureText(failure), QStringLiteral("Backup already exists"));
    EXPECT_THROW(std::rethrow_exception(failure), FileSystemError);
    EXPECT_EQ(contents(path), QByteArray("someone else's file"));
}

TEST_F(BackupTest, FreshBackupIsAVerifiedSelfContainedCopyForTheOwnerOnly) {
    StoreOptions options = store->options;
    // A small step splits the copy into several rounds, which is what makes the progress callback
    // run more than once below.
    options.backupPagesPerStep = 16;
    // The new store starts with nobody signed in, hence the signIn on the next line. It is also
    // fully built before the assignment destroys the old one, so for a moment both have the live
    // file open.
    store = std::make_unique<Store>(KeyVault::openEncrypted(databasePath(), test::testKey()), test::testKey(), options);
    store->signIn(QStringLiteral("admin"), test::adminPassphrase());
    store->registerPatient(practice, {.name = QStringLiteral("Thandi Mokoena"), .dob = QStringLiteral("1980-04-02")},
                           false);
    const QString path = backupPath(QStringLiteral("practice-2.sqlite3"));

    int reports = 0;
    const std::exception_ptr failure = backup(path, [&](int copied, int total) {
        ++reports;
        EXPECT_LE(copied, total);
    });
    ASSERT_EQ(failureText(failure), QStringLiteral("(succeeded)"));
    EXPECT_GT(reports, 1);
    EXPECT_TRUE(ownerOnly(path, 0600));
    EXPECT_TRUE(ownerOnly(QFileInfo(path).path(), 0700));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));

    Database copy = Database::open(path, Database::Mode::ReadOnly);
    // The copy is encrypted like the live data, so the key must be applied before the first query
    // reads a page.
    KeyVault::applyKey(copy, store->databaseKey);
    EXPECT_EQ(copy.scalar(QStringLiteral("PRAGMA integrity_check")).text(), QStringLiteral("ok"));
    EXPECT_EQ(copy.scalar(QStringLiteral("PRAGMA journal_mode")).text(), QStringLiteral("delete"));
    // The same rows as the live data at the time of the copy; the "created" row follows the copy.
    for (const char* table : {"practices", "patients", "user_accounts", "patient_revisions"}) {
        // A table name can't be a bound parameter, so it is put into the text from the fixed list
        // above. Sorting by the first column lines the two results up row by row.
        const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table));
        std::vector<std::vector<Value>> live, copied;
        for (const Row& row : store->database.rows(sql)) live.push_back(row.values());
        for (const Row& row : copy.rows(sql)) copied.push_back(row.values());
        EXPECT_EQ(live, copied) << table;
    }
    // One event apart because the signer sees a single practice here: if the copy holds 7 events,
    // the live table holds 8.
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT COUNT(*) FROM audit_events")).integer() + 1,
              store->database.scalar(QStringLiteral("SELECT COUNT(*) FROM audit_events")).integer());
}

TEST_F(BackupTest, OneCreatedEventPerPracticeTheSignerSees) {
    const Id second = test::addPracticeRow(*store, QStringLiteral("Second"));
    test::addPracticeRow(*store, QStringLiteral("Third"));
    // Carol is given two of the three practices, so two events are expected; a third would mean
    // that practices outside her account were recorded.
    test::addAccount(*store, QStringLiteral("carol"), role::administrator, {practice, second});
    signInAs(QStringLiteral("carol"), test::testPassphrase());

    ASSERT_EQ(failureText(backup(backupPath(QStringLiteral("practice-3.sqlite3")))), QStringLiteral("(succeeded)"));
    const Rows events = store->database.rows(
        QStringLiteral("SELECT practice, actor, entity_id FROM audit_events WHERE action='created' AND entity='backup' "
                       "ORDER BY id"));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].integer(QStringLiteral("practice")), practice);
    EXPECT_EQ(events[1].integer(QStringLiteral("practice")), second);
    for (const Row& event : events) {
        EXPECT_EQ(event.text(QStringLiteral("actor")), QStringLiteral("carol"));
        // The event holds the bare file name, unlike the event of a backup before an update, which
        // holds the full path.
        EXPECT_EQ(event.text(QStringLiteral("entity_id")), QStringLiteral("practice-3.sqlite3"));
    }
}

TEST_F(BackupTest, GatesOfTheTwoBackupsWriteNothing) {
    signInAs(QStringLiteral("alice"), test::testPassphrase());
    const QString path = backupPath(QStringLiteral("practice-4.sqlite3"));
    EXPECT_EQ(failureText(backup(path)), QStringLiteral("Your local account does not have access to this action."));

    store->signOut();
    const QString beforeUpdate = backupPath(QStringLiteral("pre-update-1.0.0-to-1.1.0-x.sqlite3"));
    // Kept as a lambda because the same call is made twice, refused while signed out and accepted
    // once alice is back, with sign-in the one thing that changed.
    auto updateBackup = [&] {
        return awaitCompletion([&](Completion done) { store->backupBeforeUpdate(beforeUpdate, done); });
    };
    EXPECT_EQ(failureText(updateBackup()), QStringLiteral("Sign in before installing an update."));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(beforeUpdate));

    // Reception may back up before an update: no permission key is asked.
    ASSERT_TRUE(store->signIn(QStringLiteral("alice"), test::testPassphrase()));
    ASSERT_EQ(failureText(updateBackup()), QStringLiteral("(succeeded)"));
    const Row event = lastEvent();
    EXPECT_EQ(event.text(QStringLiteral("action")), QStringLiteral("backup-before-update"));
    EXPECT_EQ(event.text(QStringLiteral("entity")), QStringLiteral("database"));
    EXPECT_EQ(event.text(QStringLiteral("entity_id")), beforeUpdate);
    // A backup before an update is recorded once for the whole database, so its event belongs to
    // no practice.
    EXPECT_TRUE(event.isNull(QStringLiteral("practice")));
}

// Disk full: the file system refuses to let the backup grow past a size smaller than the copy.
TEST_F(BackupTest, FailedWriteLeavesNoPartialBackup) {
    const QString path = backupPath(QStringLiteral("practice-5.sqlite3"));
    const auto pages = store->database.scalar(QStringLiteral("PRAGMA page_count")).integer();
    // By default this signal ends the process when a write passes the size limit. Ignored, it lets
    // the write fail with an error that the backup code can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Half the live size at 4096 bytes a page: 60 pages give a limit of 122880 bytes, reached
    // after 30 pages. Lowering just the soft limit matters, since a process without privileges
    // can't raise its hard limit again.
    small.rlim_cur = static_cast<rlim_t>(pages * 4096 / 2);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::exception_ptr failure = backup(path);
    // The limit covers every file this process writes, so it is lifted before the checks, which
    // may themselves write output.
    setrlimit(RLIMIT_FSIZE, &before);

    EXPECT_THROW(std::rethrow_exception(failure), DatabaseError);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    EXPECT_EQ(store->database.scalar(QStringLiteral("PRAGMA integrity_check")).text(), QStringLiteral("ok"));
}

TEST_F(BackupTest, RestoreReplacesTheDataAndSignsTheWorkstationOut) {
    const QString path = backupPath(QStringLiteral("practice-6.sqlite3"));
    ASSERT_EQ(failureText(backup(path)), QStringLiteral("(succeeded)"));
    // This row exists in the live data alone, so its absence after the restore proves that the
    // data was replaced and not merged.
    test::addPracticeRow(*store, QStringLiteral("Added after the backup"));

    ASSERT_EQ(failureText(restore(path)), QStringLiteral("(succeeded)"));
    EXPECT_EQ(livePractices(), QStringList{QStringLiteral("Main practice")});
    EXPECT_FALSE(store->signedIn());
    EXPECT_FALSE(store->username().has_value());
    EXPECT_TRUE(store->accountsExist());
    EXPECT_TRUE(leftInTemporary().isEmpty());
    const Row restored = lastEvent();
    EXPECT_EQ(restored.text(QStringLiteral("action")), QStringLiteral("restored"));
    EXPECT_EQ(restored.text(QStringLiteral("entity")), QStringLiteral("database"));
    EXPECT_EQ(restored.text(QStringLiteral("entity_id")), QStringLiteral("practice-6.sqlite3"));
    // Nobody is signed in any more, yet the event names the administrator who asked for the
    // restore, so the actor has to be known before the sign-out.
    EXPECT_EQ(restored.text(QStringLiteral("actor")), QStringLiteral("admin"));
    EXPECT_EQ(restored.integer(QStringLiteral("practice")), practice);
    // The restored accounts apply.
    EXPECT_TRUE(store->signIn(QStringLiteral("alice"), test::testPassphrase()));
}

TEST_F(BackupTest, BackupOfAnotherInstallationNeedsItsKey) {
    const QString path = backupPath(QStringLiteral("elsewhere.sqlite3"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    writeForeignDatabase(path, kOtherKey, QStringLiteral("Elsewhere"));

    // Two ways to be wrong: no key at all, and the live installation's key, which doesn't open a
    // file written under kOtherKey. Neither may change the data, end the session or leave a
    // staging folder.
    for (const std::optional<QString>& wrong : {std::optional<QString>{}, std::optional<QString>{test::testKey()}}) {
        const std::exception_ptr failure = restore(path, wrong);
        EXPECT_THROW(std::rethrow_exception(failure), WrongKey);
        EXPECT_EQ(livePractices(), QStringList{QStringLiteral("Main practice")});
        EXPECT_TRUE(store->signedIn());
        EXPECT_TRUE(leftInTemporary().isEmpty());
    }

    ASSERT_EQ(failureText(restore(path, kOtherKey)), QStringLiteral("(succeeded)"));
    EXPECT_EQ(livePractices(), QStringList{QStringLiteral("Elsewhere")});
    // The foreign database was given a practice but no accounts, and a restore brings over that
    // state too instead of keeping the old accounts.
    EXPECT_FALSE(store->accountsExist());
    // Reading again after reopening shows that the restored rows are in the file and not just
    // visible through the connection that did the restore.
    reopen();
    EXPECT_EQ(livePractices(), QStringList{QStringLiteral("Elsewhere")});
}

TEST_F(BackupTest, PlainBackupIsRestoredEncryptedWithTheLiveKey) {
    const QString path = backupPath(QStringLiteral("plain.sqlite3"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    writeForeignDatabase(path, std::nullopt, QStringLiteral("Plain practice"));
    // Guards the premise: if the source were encrypted, the checks below would say nothing about
    // plain backups.
    ASSERT_TRUE(KeyVault::isPlaintextDatabase(path));

    // A key is passed although the source has none; a plain backup must restore all the same.
    ASSERT_EQ(failureText(restore(path, kOtherKey)), QStringLiteral("(succeeded)"));
    EXPECT_EQ(livePractices(), QStringList{QStringLiteral("Plain practice")});
    EXPECT_TRUE(leftInTemporary().isEmpty());
    reopen();
    EXPECT_FALSE(KeyVault::isPlaintextDatabase(databasePath()));
    EXPECT_EQ(livePractices(), QStringList{QStringLiteral("Plain practice")});
    EXPECT_EQ(store->database.scalar(QStringLiteral("PRAGMA integrity_check")).text(), QStringLiteral("ok"));
}

TEST_F(BackupTest, RefusedRestoresChangeNothing) {
    const QString missingTable = backupPath(QStringLiteral("no-tariffs.sqlite3"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(missingTable).path()));
    writeForeignDatabase(missingTable, std::nullopt, QStringLiteral("Incomplete"));
    // The temporary Database closes at the end of this statement, so the file is complete without
    // the table before a restore reads it.
    Database::open(missingTable).exec(QStringLiteral("DROP TABLE tariffs"));
    const QString damaged = backupPath(QStringLiteral("damaged.sqlite3"));
    writeForeignDatabase(damaged, std::nullopt, QStringLiteral("Damaged"));
    {
        // Point the practices table's root page at a page of another table.
        Database db = Database::open(damaged);
        // SQLite refuses ordinary updates of sqlite_master; this setting allows them for this
        // connection.
        db.exec(QStringLiteral("PRAGMA writable_schema=ON"));
        // Two tables now claim the same root page. The file still opens and lists all its table
        // names, so the refusal has to come from the integrity check and not from a missing table.
        db.run(
            QStringLiteral("UPDATE sqlite_master SET rootpage=(SELECT rootpage FROM sqlite_master "
                           "WHERE name='audit_events') WHERE name='practices'"));
    }
    const struct {
        QString path;
        QString sentence;
    } cases[] = {
        {backupPath(QStringLiteral("missing.sqlite3")), QStringLiteral("Backup does not exist")},
        {missingTable, QStringLiteral("Backup is not a Quillbrook database.")},
        {damaged, QStringLiteral("Database integrity check failed.")},
    };
    // Taken before the first refusal and compared after the last, so one comparison of the main
    // file's bytes covers all the cases.
    const QByteArray liveBefore = contents(databasePath());
    for (const auto& refused : cases) {
        EXPECT_EQ(failureText(restore(refused.path)), refused.sentence);
        EXPECT_EQ(livePractices(), QStringList{QStringLiteral("Main practice")});
        EXPECT_TRUE(store->signedIn());
        EXPECT_TRUE(leftInTemporary().isEmpty());
    }
    EXPECT_EQ(contents(databasePath()), liveBefore);

    store->signOut();
    ASSERT_TRUE(store->signIn(QStringLiteral("alice"), test::testPassphrase()));
    // The administrator got a different sentence for this same file, so the permission is checked
    // before the backup's contents are judged.
    EXPECT_EQ(failureText(restore(missingTable)),
              QStringLiteral("Your local account does not have access to this action."));
}

// Backups and restores killed at points spread over the whole operation, as a power cut could end them.
class KilledBackupTest : public BackupTest {
protected:
    // The work of one child: the live store opened afresh, the administrator signed in, the operation run.
    std::function<void()> inChild(std::function<void(Store&, Completion)> operation) {
        // Captures the operation by value, because the returned function runs after inChild's own
        // parameter is gone.
        return [this, operation] {
            StoreOptions options;
            options.passphraseIterations = 1000;
            // Four pages a step stretches a backup over many small rounds, giving the kill points
            // more distinct places to land.
            options.backupPagesPerStep = 4;
            Store live(KeyVault::openEncrypted(databasePath(), test::testKey()), test::testKey(), options);
            // Exit codes tell the outcomes apart: 2 for a failed sign-in, 3 for a failed
            // operation, 0 for success.
            if (!live.signIn(QStringLiteral("admin"), test::adminPassphrase())) _exit(2);
            // Tracing starts after the open and the sign-in, so the counted calls, and the kill
            // points derived from them, belong to the operation itself.
            test::traceFromHere();
            const std::exception_ptr failure =
                awaitCompletion([&](Completion done) { operation(live, std::move(done)); });
            // _exit skips destructors and exit handlers, so even an unkilled child never closes
            // its store in an orderly way, and the test framework's cleanup inherited from the
            // parent doesn't run twice.
            _exit(failure ? 3 : 0);
        };
    }
    // Kill points over the operation's whole length, measured by one run to its end first.
    std::vector<long> pointsOver(const std::function<void()>& work, long spread) {
        const test::TracedEnd whole = test::runTraced(work, std::nullopt);
        EXPECT_FALSE(whole.killed);
        return test::killPoints(whole.calls, 0, spread);
    }
    void addRows(const QString& practiceName, int patients) {
        // File numbers start at 1 within the added practice: i = 0 gives file 1 and the name
        // 'Patient 1'. One transaction around the loop means a single commit instead of one per
        // patient.
        const Id added = test::addPracticeRow(*store, practiceName);
        store->transaction([&] {
            for (int i = 0; i < patients; ++i)
                store->database.run(QStringLiteral("INSERT INTO patients(practice, file, name, dob, phone) "
                                                   "VALUES(?1, ?2, 'Patient ' || ?2, '1980-01-01', '082')"),
                                    {added, i + 1});
        });
    }
    // Every row of the tables a restore replaces, to compare whole data.
    using Tables = std::map<QString, std::vector<std::vector<Value>>>;
    // A table without rows gets no entry in the map. Data restored from the plain backup, which
    // has no accounts, therefore has two entries where the old live data has three, and the two
    // compare as different.
    static Tables everyRow(Database& db) {
        Tables rows;
        for (const char* table : {"practices", "patients", "user_accounts"})
            for (const Row& row : db.rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table)))
                rows[QLatin1String(table)].push_back(row.values());
        return rows;
    }
    // Files under the test's folder that begin as a plain database does, other than the one given.
    QStringList plainFilesBesides(const QString& allowed) const {
        QStringList plain;
        QDirIterator files(folder.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            // A plain SQLite file opens with this text in its 16-byte header, while an encrypted
            // one doesn't show it. The path comparison is textual, so the allowed path must be
            // spelled from the same folder as the iterator's results.
            if (path != allowed && file.open(QIODevice::ReadOnly) && file.read(16).startsWith("SQLite format 3"))
                plain << path;
        }
        return plain;
    }
};

TEST_F(KilledBackupTest, BackupKilledAnywhereLeavesOnlyVerifiedBackupsAndTheNextStartNoPartial) {
    addRows(QStringLiteral("Busy practice"), 400);
    // Closes the parent's connection before any child starts, since an open SQLite connection must
    // not be carried into a forked process.
    store.reset();
    const QString backups = QFileInfo(backupPath(QStringLiteral("x"))).path();
    auto backupTo = [&](const QString& name) {
        // The path is built here and held by value, so the operation doesn't depend on the name
        // argument still existing when the child runs.
        return inChild([target = backupPath(name)](Store& live, Completion done) { live.createBackup(target, done); });
    };
    const std::vector<long> points = pointsOver(backupTo(QStringLiteral("practice-whole.sqlite3")), 24);
    for (long at : points) {
        SCOPED_TRACE(at);
        // The kill point is part of the name, so each run has a fresh target; a repeated name
        // could be refused as an existing backup before any copying.
        test::runTraced(backupTo(QStringLiteral("practice-%1.sqlite3").arg(at)), at);
        for (const QFileInfo& entry : QDir(backups).entryInfoList(QDir::Files | QDir::Hidden)) {
            // Unfinished files are allowed at this stage, but not under a backup's name. Whatever
            // bears such a name, from this run or an earlier one, must open with the key and pass
            // verification.
            if (!isBackupFileName(entry.filePath())) continue;
            Database copy = Database::open(entry.filePath(), Database::Mode::ReadOnly);
            KeyVault::applyKey(copy, test::testKey());
            EXPECT_NO_THROW(Store::_verifyDatabase(copy)) << entry.fileName().toStdString();
        }
    }
    // What the next start clears: the backups stay, nothing else does.
    removeStalePartialBackups(backups);
    // Hidden entries and folders are listed too, so a leftover can't escape the check by its kind
    // or a leading dot.
    for (const QString& name : QDir(backups).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_TRUE(isBackupFileName(name)) << name.toStdString();
}

TEST_F(KilledBackupTest, RestoreKilledAnywhereLeavesWholeDataAndNoStagingFolderAfterTheNextStart) {
    const QString encrypted = backupPath(QStringLiteral("practice-7.sqlite3"));
    addRows(QStringLiteral("In the backup"), 300);
    ASSERT_EQ(failureText(backup(encrypted)), QStringLiteral("(succeeded)"));
    const QString plain = backupPath(QStringLiteral("plain.sqlite3"));
    writeForeignDatabase(plain, std::nullopt, QStringLiteral("Plain practice"));
    {
        // The rows go to practice 1, the one writeForeignDatabase added, with file numbers 1 to
        // 300. The block closes the connection so that the file is complete before it serves as a
        // source.
        Database db = Database::open(plain);
        db.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                           "INSERT INTO patients(practice, file, name, dob, phone) "
                           "SELECT 1, i, 'Patient', '1980-01-01', '082' FROM n"));
    }
    // Makes the live data differ from both sources, without which old and restored couldn't be
    // told apart: addRows has put 500 patients in the live data, while each source holds 300 added
    // ones.
    addRows(QStringLiteral("Added after the backup"), 200);
    const Tables old = everyRow(store->database);

    for (const QString& source : {encrypted, plain}) {
        SCOPED_TRACE(source.toStdString());
        // The live data as closed files hold it, and the rows a restore run to its end brings.
        store.reset();
        // Closing the last connection lets SQLite fold its log into the main file, so these bytes
        // alone are enough to rebuild the live data.
        const QByteArray live = contents(databasePath());
        auto writeLive = [&] {
            store.reset();
            // A log or journal left by a killed child belongs to the previous contents. If it
            // stayed, SQLite could replay it into the freshly written file on the next open.
            for (const char* side : {"-wal", "-shm", "-journal"}) QFile::remove(databasePath() + QLatin1String(side));
            QFile file(databasePath());
            // The assertion leaves the lambda and not the test. On return the QFile closes and
            // flushes, so the next child finds the whole file.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(live) == live.size());
        };
        // One restore run to its end in this process gives the rows that a killed run may
        // legitimately reach; the live data is then put back.
        reopen();
        signInAs(QStringLiteral("admin"), test::adminPassphrase());
        ASSERT_EQ(failureText(restore(source)), QStringLiteral("(succeeded)"));
        const Tables restored = everyRow(store->database);
        writeLive();
        // The lambda's store parameter hides the fixture's member and is the child's own store.
        // The source path is copied because the function outlives this expression.
        auto restoreFrom = inChild([source](Store& store, Completion done) { store.restoreBackup(source, done); });
        const std::vector<long> points = pointsOver(restoreFrom, 20);
        // The measuring run inside pointsOver restored the backup for real, so the old data has to
        // be back before the first kill.
        writeLive();
        for (long at : points) {
            SCOPED_TRACE(at);
            test::runTraced(restoreFrom, at);
            // A plain backup is read where it is: no other file ever holds its data in plain.
            EXPECT_EQ(plainFilesBesides(plain), QStringList());
            bool replaced = false;
            {
                // Opening the file lets SQLite recover from whatever journal or log the child
                // left, as a real start would. The block ends the connection before the file may
                // be rewritten or handed to the next child.
                Database now = KeyVault::openEncrypted(databasePath(), test::testKey());
                EXPECT_EQ(now.scalar(QStringLiteral("PRAGMA integrity_check")).text(), QStringLiteral("ok"));
                Tables rows = everyRow(now);
                // Either the old rows in full or the restored rows in full: a mixture, such as new
                // practices with old patients, matches neither.
                EXPECT_TRUE(rows == old || rows == restored)
                    << rows.size() << " tables, practices " << rows[QStringLiteral("practices")].size() << ", patients "
                    << rows[QStringLiteral("patients")].size();
                replaced = rows != old;
            }
            // Needed just when the restore took effect; otherwise the old rows are still there and
            // the next kill starts from the same data.
            if (replaced) writeLive();
            removeStaleRestoreFolders();  // as the next start does
            EXPECT_EQ(leftInTemporary(), QStringList());
        }
        // writeLive left the fixture without a store, so this gives it an open one again.
        reopen();
    }
}

}  // namespace
}  // namespace qb
