/*
 * Runs real starts against a temporary data folder and checks two things after each: which first
 * screen was chosen, and which files were left, changed or removed. Most tests first let a healthy
 * start create the key and the encrypted database, then spoil something and start again.
 * openPracticeData gives the bare outcome, while appMain puts the matching screen into a window.
 * An outcome keeps the data open for as long as it lives, so whether a test stores or drops it
 * decides what the next start meets. The last tests check the update objects, which act only under
 * the host program's file name.
 */
#include "shell/startup.h"
#include "platform/program_files.h"
#include "platform/wording.h"
#include "shell/app_main.h"
#include "shell/auth_gate.h"
#include "shell/key_recovery.h"
#include "store/backup_files.h"
#include "store/key_vault.h"
#include "support/failing_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QSysInfo>
#include <QTemporaryDir>
#include <map>

namespace qb {
namespace {

// Taken from the program's own wording, so the tests check that this sentence is shown without
// repeating its text.
const QString kFailure = QString::fromUtf8(platform::wording::startFailure());

// Each test gets its own base folder, and nothing exists below it until a start or write() puts it
// there. The window is declared after the folder and so is destroyed first: the screens in it are
// gone before the folder is deleted.
class Startup : public ::testing::Test {
protected:
    // Must match the layout that openPracticeData builds below its base, since tests plant files
    // here before a start and expect the start to find them.
    QString folder() const { return base.filePath(QStringLiteral("Vorlanthe Industries/Quillbrook/Preview")); }
    QString databasePath() const { return folder() + QStringLiteral("/practice.sqlite3"); }
    QString keyPath() const { return folder() + QStringLiteral("/practice.key"); }

    // Creates the parent folders first, so a file can be planted before any start has made the
    // data folder. An existing file is cut to nothing and written anew. A failed ASSERT here
    // leaves only this helper; the calling test goes on.
    void write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A missing file and an empty one both read as empty bytes, so a test that must tell them
    // apart also asks whether the file exists.
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Runs the road once and closes what it opened, as a finished earlier start would.
    FirstScreen start() { return openPracticeData(base.path()).screen; }
    // The first screen as the user sees it.
    QWidget* show(const QString& dataFolderBase) {
        // The screen arrives as a direct child of the window. Children are listed in the order
        // they were added, so the last one belongs to this call even when an earlier screen is
        // still there.
        appMain(window, dataFolderBase);
        return window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).last();
    }
    // A plain start does the work, and start() drops its outcome on return. The files are
    // therefore closed and free to be spoiled when this returns.
    void makeEncryptedDatabase() { ASSERT_EQ(start(), FirstScreen::Desktop); }

    QTemporaryDir base;
    QWidget window;
};

TEST_F(Startup, AFirstStartCreatesTheKeyAndAnEncryptedDatabaseAndShowsTheSignInGate) {
    QWidget* screen = show(base.path());
    EXPECT_EQ(screen->objectName(), "Desktop");
    EXPECT_NE(screen->findChild<AuthGate*>(), nullptr);
    EXPECT_EQ(read(keyPath()).isEmpty(), false);
    // load() gives the key itself, 64 characters long; read() above sees only the form in which it
    // is stored.
    EXPECT_EQ(KeyVault::load(keyPath())->size(), 64);
    EXPECT_TRUE(QFile::exists(databasePath()));
    EXPECT_FALSE(KeyVault::isPlaintextDatabase(databasePath()));
}

// A database file of zero bytes holds nothing that a lost key could lock away. It therefore counts
// as no data, and a new key may be made instead of asking for recovery.
TEST_F(Startup, AnEmptyDatabaseFileWithoutAKeyIsANewInstallation) {
    write(databasePath(), {});
    EXPECT_FALSE(encryptedDataPresent(databasePath()));
    EXPECT_EQ(start(), FirstScreen::Desktop);
    EXPECT_TRUE(QFile::exists(keyPath()));
    EXPECT_TRUE(encryptedDataPresent(databasePath()));
}

TEST_F(Startup, AnExistingKeyOpensItsDataAgainWithoutRewritingTheKeyFile) {
    makeEncryptedDatabase();
    // The stored bytes are compared, not the key they yield, so writing the same key again in
    // another protected form would fail the test too.
    const QByteArray key = read(keyPath());
    EXPECT_EQ(start(), FirstScreen::Desktop);
    EXPECT_EQ(read(keyPath()), key);
}

// Replacing the key would put the existing data out of reach, so the start has to stop and ask.
// Each round builds fresh data, spoils the key and compares the key file before and after the
// start.
TEST_F(Startup, EncryptedDataWithoutAUsableKeyLeadsToKeyRecoveryAndLeavesTheKeyFileAlone) {
    struct Case {
        const char* name;
        std::function<void()> spoilKey;
    };
    // The three ways a key can fail: it loads but belongs to other data, it does not load, or it
    // is not there.
    const std::vector<Case> cases = {
        {"another installation's key", [this] { KeyVault::create(keyPath()); }},
        {"a key file this user cannot unprotect", [this] { write(keyPath(), QByteArray(120, 'x')); }},
        {"no key file", [this] { QFile::remove(keyPath()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the key spoiled in the round before would still be there, and
        // makeEncryptedDatabase would end in key recovery instead of on the desktop.
        QDir(folder()).removeRecursively();
        makeEncryptedDatabase();
        c.spoilKey();
        // Read after the spoiling, as it is the spoiled file that must stay as it is.
        const QByteArray before = read(keyPath());
        const StartupOutcome outcome = openPracticeData(base.path());
        EXPECT_EQ(outcome.screen, FirstScreen::KeyRecovery);
        EXPECT_EQ(outcome.databasePath, databasePath());
        EXPECT_EQ(outcome.keyPath, keyPath());
        EXPECT_EQ(read(keyPath()), before);
        // Empty bytes mean the case without a key file. There the file must still be missing
        // afterwards: a start that leads to recovery creates no key.
        EXPECT_EQ(QFile::exists(keyPath()), !before.isEmpty());
    }
    // Uses what the last case left behind, encrypted data without a key file, to check the screen
    // as well as the outcome.
    auto* recovery = qobject_cast<KeyRecovery*>(show(base.path()));
    ASSERT_NE(recovery, nullptr);
    EXPECT_EQ(recovery->findChild<QLabel*>(QStringLiteral("KeyRecoveryHeading"))->text(), "Unlock practice data");
}

TEST_F(Startup, EveryOtherFailureShowsOnlyTheFailureSentence) {
    QTemporaryDir other;
    const QString regularFile = other.filePath(QStringLiteral("not-a-folder"));
    write(regularFile, "plain file");
    // This key file can be unprotected but yields 16 bytes, and no database lies beside it. That
    // ends in the failure screen, unlike the pipe as key file of a new installation further down,
    // which is replaced.
    write(keyPath(), KeyVault::_protect(QByteArray(16, '\x5a')));
    struct Case {
        const char* name;
        QString dataFolderBase;
    };
    for (const Case& c :
         {Case{"a key file that unprotects to 16 bytes", base.path()},
          Case{"a data-folder base that is a regular file", regularFile}, Case{"no data-folder base", QString()}}) {
        SCOPED_TRACE(c.name);
        QWidget* screen = show(c.dataFolderBase);
        EXPECT_EQ(screen->objectName(), "FailureScreen");
        const QList<QLabel*> texts = screen->findChildren<QLabel*>();
        // Exactly one label means that no cause, path or error text is shown beside the sentence.
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts.first()->text(), kFailure);
        delete screen;
    }
}

// The key is good in all these cases, so the result must be the failure sentence and not key
// recovery, which would ask the user for a key that is not the trouble.
TEST_F(Startup, ABusyUnreadableFullOrDamagedDatabaseShowsTheFailureSentenceAndTouchesNothing) {
    struct Case {
        const char* name;
        // Spoils the data and returns what undoes it, run once the start is over.
        std::function<std::function<void()>()> spoil;
    };
    const std::vector<Case> cases = {
        {"held by another connection",
         [this] {
             auto holder =
                 std::make_shared<Database>(KeyVault::openEncrypted(databasePath(), *KeyVault::load(keyPath())));
             // The exclusive lock and the open transaction keep other connections out until
             // close() runs as the undo step.
             holder->exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"));
             return [holder] { holder->close(); };
         }},
        {"a log that cannot be opened",
         [this] {
             // SQLite keeps its write-ahead log under the database's name with "-wal" added. A
             // folder of that name cannot be opened as a file.
             QDir().mkpath(databasePath() + QStringLiteral("-wal"));
             return [] {};
         }},
        {"a read error",
         [] { return [guard = std::make_shared<test::FailingFiles>(test::FailingFiles::Fault::ReadFails)] {}; }},
        {"a full disk",
         [] { return [guard = std::make_shared<test::FailingFiles>(test::FailingFiles::Fault::DiskFull)] {}; }},
        {"a file cut short",
         [this] {
             QFile file(databasePath());
             file.open(QIODevice::ReadWrite);
             // Keeps the first 8192 bytes, so the file still begins like a sound database and the
             // loss shows only further in.
             file.resize(2 * 4096);
             return [] {};
         }},
        {"a damaged page",
         [this] {
             QFile file(databasePath());
             file.open(QIODevice::ReadWrite);
             // Offset 4196 lies in the second block of 4096 bytes. The first block stays as it was
             // written, so the damage is met only after the beginning of the file has been read.
             file.seek(4096 + 100);
             file.write(QByteArray(64, '\x55'));
             return [] {};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        makeEncryptedDatabase();
        // Must live to the end of the round: in the two failing-file cases the function does
        // nothing when called, but the guard it captured lives as long as it does. The guard is in
        // a shared_ptr because std::function accepts only callables that can be copied.
        std::function<void()> undo = c.spoil();
        // Both files are read after the spoiling, so a start that repaired or replaced the damaged
        // data would be noticed as well.
        const QByteArray key = read(keyPath());
        const QByteArray data = read(databasePath());
        QWidget* screen = show(base.path());
        EXPECT_EQ(screen->objectName(), "FailureScreen");
        EXPECT_EQ(screen->findChild<QLabel*>()->text(), kFailure);
        delete screen;
        EXPECT_EQ(read(keyPath()), key);
        EXPECT_EQ(read(databasePath()), data);
        undo();
    }
}

// Every file under the folder with its bytes, to show that a start touched nothing.
std::map<QString, QByteArray> snapshot(const QString& folder) {
    // A map sorts by path, so two snapshots compare equal whatever order the folders were walked
    // in. An added, removed or changed file makes them differ; an empty folder does not.
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from an empty one.
        files[path] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
    return files;
}

TEST_F(Startup, AnUpdateCutShortIsUndoneAndTheOldProgramStartsInstead) {
    const QString program = base.filePath(QStringLiteral("program/quillbrook"));
    // Both scripts end at once and differ only in their last line. The bytes at the program's path
    // thus tell which one is in place, and the one that gets started never opens the data.
    write(program, "#!/bin/sh\nexit 0\n# new\n");
    write(program + ".old", "#!/bin/sh\nexit 0\n# old\n");
    // The file put back is really started, so it needs the right to be executed.
    ASSERT_TRUE(QFile::setPermissions(program + ".old", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The record names the replaced file. From it the start knows that quillbrook.old has to go
    // back over quillbrook; afterwards the record is gone, so the second start below goes on to
    // the desktop.
    write(folder() + "/Updates/install-under-way.json", R"({"replaced":["quillbrook"],"added":[],"folders":[]})");

    EXPECT_EQ(openPracticeData(base.path(), program).screen, FirstScreen::StartedAgain);
    EXPECT_EQ(read(program), "#!/bin/sh\nexit 0\n# old\n");
    EXPECT_FALSE(QFile::exists(program + ".old"));
    EXPECT_FALSE(QFile::exists(folder() + "/Updates/install-under-way.json"));
    // The data folder was left free for the program started in this one's place.
    EXPECT_EQ(openPracticeData(base.path(), program).screen, FirstScreen::Desktop);
}

TEST_F(Startup, ASecondStartWhileTheDataIsOpenSaysSoAndTouchesNothing) {
    // Kept in a variable on purpose: start() would drop the outcome and close the data, and the
    // second start would then succeed.
    const StartupOutcome first = openPracticeData(base.path());
    ASSERT_EQ(first.screen, FirstScreen::Desktop);
    const auto before = snapshot(base.path());
    EXPECT_EQ(openPracticeData(base.path()).screen, FirstScreen::AlreadyOpen);
    QWidget* screen = show(base.path());
    // An already open folder uses the same kind of screen as a failure, but with its own sentence.
    EXPECT_EQ(screen->objectName(), "FailureScreen");
    EXPECT_EQ(screen->findChild<QLabel*>()->text(),
              "The practice data is already open in another Quillbrook window. Switch to that window, or close it "
              "and start Quillbrook again.");
    EXPECT_EQ(snapshot(base.path()), before);
}

TEST_F(Startup, APipeOrAHugeFileAtTheKeyOrTheDatabaseGivesItsOutcomeWithoutBlocking) {
    // Opening a pipe for reading normally waits until someone writes to it. A start that opened it
    // like an ordinary file would hang here.
    auto pipe = [](const QString& path) {
        QFile::remove(path);
        ASSERT_EQ(::mkfifo(path.toUtf8().constData(), 0600), 0);
    };
    auto huge = [](const QString& path) {
        QFile file(path);
        // Resizing sets the length to 1 GiB, 1,073,741,824 bytes, without writing them. A start
        // that read the whole file would show it in time and memory.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(qint64(1) << 30));
    };
    struct Case {
        const char* name;
        // True makes a key and a database before the spoiling; false leaves an empty data folder,
        // as on a new installation.
        bool encryptedData;
        std::function<void()> spoil;
        FirstScreen screen;
    };
    const std::vector<Case> cases = {
        {"a pipe as the key file beside encrypted data", true, [&] { pipe(keyPath()); }, FirstScreen::KeyRecovery},
        {"a huge key file beside encrypted data", true, [&] { huge(keyPath()); }, FirstScreen::KeyRecovery},
        // Without encrypted data an unreadable key file is replaced, as ever.
        {"a pipe as the key file of a new installation", false, [&] { pipe(keyPath()); }, FirstScreen::Desktop},
        {"a pipe as the database", false, [&] { pipe(databasePath()); }, FirstScreen::Failure},
        {"a folder as the database", false, [&] { QDir().mkpath(databasePath()); }, FirstScreen::Failure},
        {"a huge database of another installation", true, [&] { huge(databasePath()); }, FirstScreen::KeyRecovery},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        if (c.encryptedData) makeEncryptedDatabase();
        // Without encrypted data the folder was just removed, and neither a pipe nor a file can be
        // created in a folder that is missing.
        QDir().mkpath(folder());
        c.spoil();
        EXPECT_EQ(start(), c.screen);
    }
}

// Whatever a lock file that no program holds says, it is taken over; what is not a regular file is refused at once.
TEST_F(Startup, ALockFileNobodyHoldsIsTakenOverAndAnythingButAFileIsRefusedWithoutWaiting) {
    const QString lockPath = folder() + QStringLiteral("/practice.lock");
    // The link points at a device that yields bytes without end, so reading it to the end would
    // never finish.
    auto link = [&](const char* target) { ASSERT_EQ(::symlink(target, lockPath.toUtf8().constData()), 0); };
    struct Case {
        const char* name;
        std::function<void()> plant;
        FirstScreen screen;
    };
    // Process 1 runs on every Unix system, so the last of the four lock files names a process that
    // is alive on this PC. It is still taken over, because being held decides and not the text.
    // The byte array needs its length of 4 because it contains a zero byte.
    const std::vector<Case> cases = {
        {"an empty lock file", [&] { write(lockPath, {}); }, FirstScreen::Desktop},
        {"a lock file of bytes that say nothing", [&] { write(lockPath, QByteArray("\xff\0\x01\x80", 4)); },
         FirstScreen::Desktop},
        {"the lock file of a program on another PC", [&] { write(lockPath, "4242\nfront-desk-pc\n"); },
         FirstScreen::Desktop},
        {"a lock file naming a living process here",
         [&] { write(lockPath, "1\n" + QSysInfo::machineHostName().toUtf8()); }, FirstScreen::Desktop},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(lockPath.toUtf8().constData(), 0600), 0); }, FirstScreen::Failure},
        {"a link to a device", [&] { link("/dev/zero"); }, FirstScreen::Failure},
        {"a folder", [&] { QDir().mkpath(lockPath); }, FirstScreen::Failure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        c.plant();
        const StartupOutcome outcome = openPracticeData(base.path());
        EXPECT_EQ(outcome.screen, c.screen);
        if (c.screen != FirstScreen::Desktop) continue;
        // The taken lock tells who holds it now.
        EXPECT_EQ(read(lockPath), QStringLiteral("%1\n%2\n")
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(QSysInfo::machineHostName())
                                      .toUtf8());
        // The outcome above is still alive and holds the lock, so this second start is turned
        // away.
        EXPECT_EQ(openPracticeData(base.path()).screen, FirstScreen::AlreadyOpen);
    }
}

// What a backup or a restore cut short left behind goes at the next start; backups and other files stay.
TEST_F(Startup, TheStartRemovesPartialBackupsAndRestoreFoldersNoRestoreHolds) {
    QTemporaryDir temporary;
    // On Unix Qt takes the folder for temporary files from TMPDIR. It is set before the restore
    // folder is made and before the start, so both work in this test's own folder.
    qputenv("TMPDIR", temporary.path().toUtf8());
    const QString backups = folder() + QStringLiteral("/Backups/");
    const QStringList kept{backups + "practice-2025-03-14T09-05-07.123Z.sqlite3", backups + "notes.txt"};
    for (const QString& path : kept) write(path, "kept");
    // SQLite names its side files after the database, so an unfinished backup can leave "-journal"
    // and "-wal" files as well. All three names contain ".partial", which finished backups do not.
    for (const char* leftover : {"practice-2025-03-14T09-05-08.000Z.sqlite3.partial",
                                 "practice-2025-03-14T09-05-08.000Z.sqlite3.partial-journal",
                                 "pre-update-1.0.0-to-1.1.0-2025-03-14T09-05-09.000Z.sqlite3.partial-wal"})
        write(backups + leftover, "cut short");
    write(temporary.filePath("quillbrook-restore-AbC123/practice.sqlite3"), "cut short");
    write(temporary.filePath("other-program-folder/practice.sqlite3"), "kept");
    // A restore still under way, held by this object. Its folder has the same prefix as the
    // abandoned one, so the start must go by whether it is held and not by its name.
    std::optional<RestoreFolder> underWay;
    underWay.emplace();

    ASSERT_EQ(start(), FirstScreen::Desktop);
    // entryList sorts by name unless told otherwise, so the expected order is fixed.
    QStringList left = QDir(backups).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList({"notes.txt", "practice-2025-03-14T09-05-07.123Z.sqlite3"}));
    left = QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left.front(), "other-program-folder");
    EXPECT_TRUE(left.back().startsWith("quillbrook-restore-") && left.back() != "quillbrook-restore-AbC123");
    underWay.reset();
    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"other-program-folder"});
    qunsetenv("TMPDIR");
}

TEST_F(Startup, FoldersAndDatabaseFilesAreTheUsersAloneWhateverTheUmask) {
    // With a umask of 0 no permission bits are taken away, so 0700 and 0600 can only come from the
    // program itself. The umask holds for the whole process and is put back right after the start.
    const mode_t previous = ::umask(0);
    // The outcome stays alive during the checks because SQLite removes the "-wal" and "-shm" files
    // when the last connection closes.
    const StartupOutcome outcome = openPracticeData(base.path());
    ::umask(previous);
    ASSERT_EQ(outcome.screen, FirstScreen::Desktop);
    auto mode = [](const QString& path) {
        struct stat info {};
        // A missing file gives 0, which matches neither expected mode, so it fails the check too.
        return ::stat(path.toUtf8().constData(), &info) == 0 ? info.st_mode & 0777 : 0u;
    };
    for (const QString& level :
         {QStringLiteral("Vorlanthe Industries"), QStringLiteral("Vorlanthe Industries/Quillbrook"),
          QStringLiteral("Vorlanthe Industries/Quillbrook/Preview")})
        EXPECT_EQ(mode(base.filePath(level)), 0700u) << level.toStdString();
    for (const QString& file : {databasePath(), databasePath() + "-wal", databasePath() + "-shm", keyPath()})
        EXPECT_EQ(mode(file), 0600u) << file.toStdString();
}

// The whole file name has to match, whatever its case. A folder called quillbrook does not count,
// nor does a name that merely begins with it.
TEST(UpdateObjects, OnlyTheHostProgramsOwnFileNameRunsUpdates) {
#ifdef Q_OS_WIN
    const QString own = QStringLiteral("C:/Program Files/Quillbrook/QuillBrook.EXE");
#else
    const QString own = QStringLiteral("/opt/quillbrook/Quillbrook");
#endif
    EXPECT_TRUE(runsAsHostProgram(own));
    for (const char* other : {"/opt/quillbrook/shell_tests", "/opt/quillbrook/quillbrook-old", "/opt/quillbrook/app",
                              "/quillbrook/quillbrook.bak"})
        EXPECT_FALSE(runsAsHostProgram(QString::fromUtf8(other))) << other;
}

TEST(UpdateObjects, UnderAnotherProgramNameNothingIsCleanedAndNoNotesWait) {
    QTemporaryDir data;
    QDir(data.path()).mkpath(QStringLiteral("Updates"));
    QFile record(data.filePath(QStringLiteral("Updates/installed.json")));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    // The "to" field is the version under test, as in the next test, where the notes are handed
    // over. Here only the program's name keeps them back.
    record.write(
        QStringLiteral(R"({"from":"0.9.0","to":"%1","notes":[]})").arg(QStringLiteral(QB_TEST_VERSION)).toUtf8());
    // Closing writes the buffered text to disk before _updates looks for it.
    record.close();
    auto updates = _updates(data.path());
    EXPECT_EQ(updates->backups(), data.filePath(QStringLiteral("Backups")));
    EXPECT_FALSE(updates->takePendingNotes().has_value());
    EXPECT_FALSE(updates->hasUpdater());
    // The record must survive, so that the host program can still find its notes later.
    EXPECT_TRUE(record.exists());
}

TEST(UpdateObjects, AsTheHostProgramItCleansUpHandsOverTheNotesAndHasAnUpdater) {
    QTemporaryDir data;
    QTemporaryDir programFolder;
    QDir(data.path()).mkpath(QStringLiteral("Updates"));
    for (const QString& name : {QStringLiteral("Updates/installed.json"), QStringLiteral("replaced.old")}) {
        // The suffix decides the folder: the record goes to the data folder, the replaced file
        // beside the program. Both get the same text.
        QFile file(name.endsWith(QLatin1String(".old")) ? programFolder.filePath(name) : data.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral(R"({"from":"0.9.0","to":"%1","notes":[]})").arg(QStringLiteral(QB_TEST_VERSION)).toUtf8());
    }
    // No file exists at this path; its name alone makes the objects act as the host program.
    auto updates = _updates(data.path(), programFolder.filePath(QString::fromUtf8(platform::hostProgramFileName())));
    EXPECT_TRUE(updates->hasUpdater());
    // The comparison holds only if a list was handed over: an empty list is equal, no value at all
    // is not.
    EXPECT_EQ(updates->takePendingNotes(), std::vector<ReleaseNote>{});
    EXPECT_FALSE(QFile::exists(programFolder.filePath(QStringLiteral("replaced.old"))));
}

}  // namespace
}  // namespace qb
