/*
 * Drives the data recovery dialogs through a real widget tree and checks what they leave on disk,
 * in the store and in the two callbacks. Each test calls run(), answers dialogs by object name,
 * then waits for a status text or for the sign-out count, because backups and restores finish
 * later on the event loop. A restore that succeeds reports through the sign-out callback alone,
 * and one that fails reports through a status alone. File names carry the test clock's time, so
 * the expected names are exact and two safety copies need two different times.
 */
#include "shell/data_recovery.h"
#include "store/key_vault.h"
#include "support/accounts_fixture.h"
#include "support/completion.h"
#include "support/screen_test.h"
#include "support/test_clock.h"
#include "ui/theme.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace qb::test {
namespace {

const QString kRecoveryFailed =
    QStringLiteral("Recovery action failed. Check local storage; the previous backup remains available.");
const QString kOtherKey = QStringLiteral("ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100");

// The administrator signed in over a stand-in for the workspace, with the data folder's Backups beside the data.
class DataRecoveryTest : public StaffTest {
protected:
    void SetUp() override {
        applyTheme(*qApp);
        StaffTest::SetUp();
        setUpStaff();
        workspace = std::make_unique<QWidget>();
        ScreenDriver::showActive(*workspace, 1000, 760);
    }
    void TearDown() override {
        // The workspace goes while the store that run() was given still exists, since the store
        // belongs to the base fixture and outlives this body.
        workspace.reset();
        ScreenDriver::settle();
    }

    QString backups() const { return folder.filePath(QStringLiteral("Backups")); }
    // The callbacks write to the fixture and not to the workspace, so they can still be checked
    // after a test has destroyed the workspace.
    void run() {
        DataRecovery::run(
            *workspace, *store, backups(), [this](const QString& text) { statuses << text; }, [this] { ++signedOut; });
    }
    void choose(const QString& dialog, const QString& button) { screen.click(button, screen.dialog(dialog)); }
    // Needs at least one listed backup: with none, run() opens CreateBackupDialog and there is no
    // DataRecoveryDialog to answer. It returns once the restore is under way, so callers wait for
    // the outcome themselves.
    void startRestore() {
        run();
        choose(QStringLiteral("DataRecoveryDialog"), QStringLiteral("restoreLatest"));
        choose(QStringLiteral("ReplaceDataDialog"), QStringLiteral("replaceData"));
    }
    // Events are processed while waiting, which lets completions arrive. The 30 seconds are an
    // upper limit; the wait ends as soon as the condition holds.
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 30000); }
    // A widget that doesn't exist counts as not visible. The lookup goes through the workspace, so
    // this must not be called after workspace.reset().
    bool visible(const QString& name) {
        ScreenDriver::settle();
        auto* widget = workspace->findChild<QWidget*>(name);
        return widget && widget->isVisible();
    }
    // Keeps the order of backupList, greatest name first. An empty prefix matches every name and
    // so returns the whole list.
    QStringList named(const QString& prefix) {
        QStringList names;
        for (const QString& path : DataRecovery::backupList(backups()))
            if (QFileInfo(path).fileName().startsWith(prefix)) names << QFileInfo(path).fileName();
        return names;
    }
    void makeBackup(const QString& name) {
        ASSERT_EQ(failureText(awaitCompletion(
                      [&](Completion done) { store->createBackup(QDir(backups()).filePath(name), done); })),
                  QStringLiteral("(succeeded)"));
    }
    // A backup that another installation made under its own key.
    void writeForeignBackup(const QString& name) {
        ASSERT_TRUE(QDir().mkpath(backups()));
        auto foreign = openTestStore(QDir(backups()).filePath(name), kOtherKey);
        addPracticeRow(*foreign, QStringLiteral("Elsewhere"));
        // Leaving write-ahead logging puts the added row into the database file itself, so the
        // single .sqlite3 file is a complete backup once the store closes at the end of this
        // function.
        foreign->database.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    // Reads the live database, so after a restore it shows the data that was put in place and not
    // what the test wrote earlier.
    QStringList practiceNames() {
        QStringList names;
        for (const Row& row : store->database.rows(QStringLiteral("SELECT name FROM practices ORDER BY id")))
            names << row.text(QStringLiteral("name"));
        return names;
    }

    TestClock clock{QStringLiteral("2026-03-02T07:00:00Z")};
    std::unique_ptr<QWidget> workspace;
    QStringList statuses;
    int signedOut = 0;
    // The workspace is looked up at each use, because SetUp creates it only after this member is
    // built.
    ScreenDriver screen{[this] { return workspace.get(); }};
};

// The Backups folder is still empty here, which is why run() offers to create a backup and not to
// restore one.
TEST_F(DataRecoveryTest, WithoutBackupsItOffersAVerifiedBackupBehindABusyDialog) {
    run();
    QDialog* offer = screen.dialog(QStringLiteral("CreateBackupDialog"));
    EXPECT_EQ(offer->windowTitle(), QStringLiteral("Create local backup?"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogText"), offer),
              QStringLiteral("A verified copy of this PC’s practice database will be saved in its Quillbrook Backups "
                             "folder."));
    choose(QStringLiteral("CreateBackupDialog"), QStringLiteral("createBackup"));
    // Busy shows straight after the click and is gone once the status has arrived, so both checks
    // together cover the start and the end of the work.
    EXPECT_TRUE(visible(QStringLiteral("RecoveryBusy")));
    ASSERT_TRUE(waitFor([&] { return !statuses.isEmpty(); }));
    EXPECT_EQ(statuses, QStringList{"Verified local backup created."});
    // The name is the clock's time with hyphens for colons and with milliseconds: 07:00:00Z
    // becomes 07-00-00.000Z.
    EXPECT_EQ(named(QString()), QStringList{"practice-2026-03-02T07-00-00.000Z.sqlite3"});
    EXPECT_FALSE(visible(QStringLiteral("RecoveryBusy")));
}

TEST_F(DataRecoveryTest, AFailedBackupSaysTheDataIsUnchanged) {
    // A plain file now holds the path of the Backups folder, so no folder can be made there and no
    // backup written. It also lists as having no backups, which still leads to the create dialog.
    QFile blocking(backups());
    ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
    blocking.close();
    run();
    choose(QStringLiteral("CreateBackupDialog"), QStringLiteral("createBackup"));
    ASSERT_TRUE(waitFor([&] { return !statuses.isEmpty(); }));
    EXPECT_EQ(statuses, QStringList{"Backup failed. Local practice data is unchanged."});
}

TEST_F(DataRecoveryTest, WithoutItsSafetyCopyNothingIsRestored) {
    makeBackup(QStringLiteral("practice-2026-03-01T07-00-00.000Z.sqlite3"));
    store->addPractice(QStringLiteral("Added after the backup"));
    // This is the very name the safety copy would get from the clock. It ends in .sqlite3 too, but
    // "before-restore-" sorts below "practice-", so the backup made above remains the one to be
    // restored.
    QFile taken(QDir(backups()).filePath(QStringLiteral("before-restore-2026-03-02T07-00-00.000Z.sqlite3")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    startRestore();
    ASSERT_TRUE(waitFor([&] { return !statuses.isEmpty(); }));
    EXPECT_EQ(statuses, QStringList{kRecoveryFailed});
    EXPECT_EQ(signedOut, 0);
    EXPECT_TRUE(store->signedIn());
    // The practice added after the backup is the witness: had the backup replaced the data, only
    // the first name would be left.
    EXPECT_EQ(practiceNames(), (QStringList{"Main practice", "Added after the backup"}));
}

TEST_F(DataRecoveryTest, TheLatestBackupIsTheGreatestFileNameEndingInSqlite3) {
    // A folder with a matching name must not be listed. The "zz" names would all sort first, so
    // accepting any of them would change the result below.
    ASSERT_TRUE(QDir().mkpath(backups() + QStringLiteral("/zz-folder.sqlite3")));
    for (const char* name : {"practice-2026-03-01T10-00-00Z.sqlite3", "pre-update-1.0.0-to-1.1.0-2025-01-01.sqlite3",
                             "zz-notes.SQLITE3", "zz-notes.txt",
                             // A backup cut short before its verification: never a backup.
                             "pre-update-1.0.0-to-1.1.0-2026-01-01.sqlite3.partial"}) {
        // The files stay empty, so the list goes by name alone and doesn't open what it finds.
        QFile file(QDir(backups()).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Names are compared as text, not by their dates: "pre-update" is greater than "practice"
    // because "e" follows "a" in the third place, so the 2025 file comes before the 2026 one.
    EXPECT_EQ(named(QString()),
              (QStringList{"pre-update-1.0.0-to-1.1.0-2025-01-01.sqlite3", "practice-2026-03-01T10-00-00Z.sqlite3"}));
    // A folder that doesn't exist gives an empty list, not an error.
    EXPECT_TRUE(DataRecovery::backupList(folder.filePath(QStringLiteral("absent"))).isEmpty());

    run();
    EXPECT_EQ(screen.label(QStringLiteral("dialogText"), screen.dialog(QStringLiteral("DataRecoveryDialog"))),
              QStringLiteral("Latest verified backup: pre-update-1.0.0-to-1.1.0-2025-01-01.sqlite3. Create a fresh "
                             "backup now, or replace current local practice data with the latest backup?"));
    // Four answers side by side, each shown whole.
    for (const char* name : {"showRecoveryKey", "createBackup", "restoreLatest", "cancel"}) {
        auto* answer =
            screen.find<QPushButton>(QLatin1String(name), screen.dialog(QStringLiteral("DataRecoveryDialog")));
        // A button narrower than its size hint would cut its text.
        EXPECT_GE(answer->width(), answer->sizeHint().width()) << name;
    }
    choose(QStringLiteral("DataRecoveryDialog"), QStringLiteral("restoreLatest"));
    // Declining at the second question must leave no trace: no busy dialog, no safety copy and no
    // status.
    choose(QStringLiteral("ReplaceDataDialog"), QStringLiteral("keepData"));
    EXPECT_FALSE(visible(QStringLiteral("RecoveryBusy")));
    EXPECT_TRUE(named(QStringLiteral("before-restore-")).isEmpty());
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(DataRecoveryTest, ARestoreKeepsASafetyCopyAndReturnsToTheGate) {
    makeBackup(QStringLiteral("practice-2026-03-01T07-00-00.000Z.sqlite3"));
    store->addPractice(QStringLiteral("Added after the backup"));
    startRestore();
    EXPECT_TRUE(visible(QStringLiteral("RecoveryBusy")));
    // Success is awaited through the sign-out callback, since a successful restore adds no status
    // that could be waited for.
    ASSERT_TRUE(waitFor([&] { return signedOut == 1; }));
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_FALSE(store->signedIn());
    EXPECT_EQ(practiceNames(), QStringList{"Main practice"});
    EXPECT_EQ(named(QStringLiteral("before-restore-")), QStringList{"before-restore-2026-03-02T07-00-00.000Z.sqlite3"});
}

TEST_F(DataRecoveryTest, ABackupOfAnotherInstallationAsksForItsRecoveryKey) {
    // The year 2099 keeps this file the latest in all three rounds, although each round adds a
    // safety copy to the same folder.
    writeForeignBackup(QStringLiteral("practice-2099-01-01T00-00-00Z.sqlite3"));
    startRestore();
    ASSERT_TRUE(waitFor([&] { return visible(QStringLiteral("ForeignBackupDialog")); }));
    QDialog* question = screen.dialog(QStringLiteral("ForeignBackupDialog"));
    EXPECT_EQ(screen.focused(), "recoveryKey");
    // Eight digits are refused by the dialog itself, which stays open with its error, so nothing
    // has been tried against the backup yet.
    screen.type(QStringLiteral("recoveryKey"), QStringLiteral("1234-5678"), question);
    screen.click(QStringLiteral("confirm"), question);
    EXPECT_EQ(screen.label(QStringLiteral("dialogError"), question),
              QStringLiteral("Enter the 64-character recovery key."));
    screen.click(QStringLiteral("cancel"), question);
    EXPECT_FALSE(visible(QStringLiteral("ForeignBackupDialog")));
    EXPECT_TRUE(statuses.isEmpty());
    // The safety copy is made before the key is asked for, so it is there even though the restore
    // was cancelled.
    EXPECT_EQ(named(QStringLiteral("before-restore-")).size(), 1);
    EXPECT_TRUE(store->signedIn());

    // A well-formed key of yet other data is tried once.
    clock.advanceSeconds(60);
    startRestore();
    ASSERT_TRUE(waitFor([&] { return visible(QStringLiteral("ForeignBackupDialog")); }));
    // Sixty-four letters pass the length check, so this key gets as far as the backup and fails
    // there, with a status instead of an error in the dialog.
    screen.type(QStringLiteral("recoveryKey"), KeyVault::recoveryCode(QString(64, u'a')));
    screen.click(QStringLiteral("confirm"), screen.dialog(QStringLiteral("ForeignBackupDialog")));
    ASSERT_TRUE(waitFor([&] { return !statuses.isEmpty(); }));
    EXPECT_EQ(statuses, QStringList{kRecoveryFailed});
    EXPECT_EQ(practiceNames(), QStringList{"Main practice"});

    clock.advanceSeconds(60);
    startRestore();
    ASSERT_TRUE(waitFor([&] { return visible(QStringLiteral("ForeignBackupDialog")); }));
    // The right key is accepted in lower case and with spaces for hyphens, as somebody might copy
    // it from paper.
    screen.type(QStringLiteral("recoveryKey"), KeyVault::recoveryCode(kOtherKey).toLower().replace(u'-', u' '));
    QTest::keyClick(screen.find<QWidget>(QStringLiteral("recoveryKey")), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return signedOut == 1; }));
    EXPECT_EQ(practiceNames(), QStringList{"Elsewhere"});
    // The one entry is left from the second round; the successful third round added none.
    EXPECT_EQ(statuses, QStringList{kRecoveryFailed});
}

TEST_F(DataRecoveryTest, AWorkspaceClosedDuringTheBackupHearsNothing) {
    run();
    choose(QStringLiteral("CreateBackupDialog"), QStringLiteral("createBackup"));
    // With the workspace gone no status will come, so growth of the audit table is the sign that
    // the backup has finished. The count is taken before the wait so that there is something to
    // compare with.
    const std::int64_t events = rowCount(QStringLiteral("audit_events"));
    workspace.reset();
    ASSERT_TRUE(waitFor([&] { return rowCount(QStringLiteral("audit_events")) > events; }));
    ScreenDriver::settle();
    EXPECT_TRUE(statuses.isEmpty());
    // Closing the workspace silences the report but doesn't stop the backup, whose file is
    // complete and listed.
    EXPECT_EQ(named(QStringLiteral("practice-")).size(), 1);
}

TEST_F(DataRecoveryTest, TheRecoveryKeyShowsOnlyAfterThePassphraseAndIsAudited) {
    run();
    // The key can be reached from the create dialog too, so it is available before any backup
    // exists.
    choose(QStringLiteral("CreateBackupDialog"), QStringLiteral("showRecoveryKey"));
    QDialog* dialog = screen.dialog(QStringLiteral("RecoveryKeyDialog"));
    EXPECT_EQ(screen.focused(), "passphrase");
    // Both later counts are measured from here: the wrong passphrase adds no event and the reveal
    // adds exactly one.
    const std::int64_t events = rowCount(QStringLiteral("audit_events"));
    screen.type(QStringLiteral("passphrase"), QStringLiteral("not my passphrase"), dialog);
    screen.click(QStringLiteral("showKey"), dialog);
    EXPECT_EQ(screen.label(QStringLiteral("dialogError"), dialog), QStringLiteral("Your passphrase is incorrect."));
    EXPECT_FALSE(visible(QStringLiteral("showingState")));
    EXPECT_EQ(rowCount(QStringLiteral("audit_events")), events);

    // Enter in the field shows the key, as the main button does.
    screen.type(QStringLiteral("passphrase"), adminPassphrase(), dialog);
    QTest::keyClick(screen.find<QWidget>(QStringLiteral("passphrase")), Qt::Key_Return);
    ASSERT_TRUE(visible(QStringLiteral("showingState")));
    EXPECT_TRUE(screen.label(QStringLiteral("recoveryCode"), dialog).contains(KeyVault::recoveryCode(testKey())));
    EXPECT_EQ(lastEvent().text(QStringLiteral("action")), QStringLiteral("revealed"));
    EXPECT_EQ(rowCount(QStringLiteral("audit_events")), events + 1);
    screen.click(QStringLiteral("copyKey"), dialog);
    // The clipboard gets the bare code, while the label only has to contain it.
    EXPECT_EQ(QApplication::clipboard()->text(), KeyVault::recoveryCode(testKey()));
    EXPECT_TRUE(dialog->isVisible());
    screen.click(QStringLiteral("done"), dialog);
    EXPECT_FALSE(visible(QStringLiteral("RecoveryKeyDialog")));
}

}  // namespace
}  // namespace qb::test
