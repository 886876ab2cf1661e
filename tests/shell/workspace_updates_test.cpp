/*
 * Drives the workspace window by its widget names against an update controller, from a build
 * without updates to a full install and restart. The fixture holds the feed server, the feed's
 * key, a program folder inside the test's folder, and the window itself. Starting the new program
 * and leaving the old one are replaced by callbacks that only note their argument, so an
 * installation can run to its end inside the test process. A controller has to be built first,
 * since open() takes it and hands it to the window.
 */
#include "platform/program_files.h"
#include "shell/startup.h"
#include "shell/workspace.h"
#include "support/accounts_fixture.h"
#include "support/screen_test.h"
#include "support/test_clock.h"
#include "ui/theme.h"
#include "update/update_controller.h"
#include "update/update_test_support.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace qb::test {
namespace {

using namespace std::chrono_literals;

// The workspace with the update controller the program builds for its data folder.
class WorkspaceUpdatesTest : public StaffTest {
protected:
    // The base set-up comes before setUpStaff(), which adds accounts to the store. A failed ASSERT
    // here makes GoogleTest skip the test body, so no test runs without its program folder.
    void SetUp() override {
        applyTheme(*qApp);
        StaffTest::SetUp();
        setUpStaff();
        ASSERT_TRUE(QDir().mkpath(program()));
    }
    // Runs before the fixture's members are destroyed, so the window goes while the store it was
    // built on still exists.
    void TearDown() override {
        workspace.reset();
        ScreenDriver::settle();
    }
    QString program() const { return folder.filePath(QStringLiteral("program")); }
    // The file name depends on the platform, so it is asked for rather than spelled out. The same
    // path is written before the update and compared with the launched one after it.
    QString programFile() const { return QDir(program()).filePath(QString::fromUtf8(platform::hostProgramFileName())); }

    // A controller whose updater, at 0.2.0, reads the test's feed and installs into the test's program folder.
    std::unique_ptr<UpdateController> controllerOnTheTestFeed() {
        // The launch callback only appends the path, so no process is started. It captures the
        // fixture, so the controller must not outlive it.
        auto updater = std::make_unique<AppUpdater>(
            server.address(QStringLiteral("/updates/")), program(), folder.filePath(QStringLiteral("Updates")),
            testOptions(key.publicKey(), [this](const QString& file) { launched.append(file); }));
        // exitAfterInstall notes the store instead of ending the test process, and a first check
        // after 1 ms falls well inside the waits of the tests.
        return std::make_unique<UpdateController>(
            folder.filePath(QStringLiteral("Backups")), std::nullopt, std::move(updater),
            UpdateControllerOptions{.exitAfterInstall = [this](Store& s) { exited.push_back(&s); }, .firstCheck = 1ms});
    }
    // The new window is built before an older one held in the member is destroyed, so a test that
    // needs them apart resets the member first. The reference is valid until the next open() or
    // reset.
    Workspace& open(UpdateController& updates) {
        workspace = std::make_unique<Workspace>(
            *store, [] {}, updates);
        ScreenDriver::showActive(*workspace, 1280, 720);
        return *workspace;
    }
    // False both for a dialog that does not exist and for one that exists but is hidden. Settling
    // first lets a click just made take effect.
    bool isOpen(const char* name) {
        ScreenDriver::settle();
        auto* dialog = workspace->findChild<QDialog*>(QLatin1String(name));
        return dialog && dialog->isVisible();
    }
    // The top of a widget of the workspace, in the workspace's coordinates.
    int top(const char* name) {
        return screen.find<QWidget>(QLatin1String(name))->mapTo(workspace.get(), QPoint(0, 0)).y();
    }

    TestClock clock{QStringLiteral("2026-03-02T07:00:00Z")};
    FeedKey key;
    FeedServer server;
    std::unique_ptr<Workspace> workspace;
    // The window is looked up at each use, so the driver follows the member from one window to the
    // next.
    ScreenDriver screen{[this] { return workspace.get(); }};
    QStringList launched;
    // One entry per request to exit, so the size also shows a request made twice.
    std::vector<Store*> exited;
};

TEST_F(WorkspaceUpdatesTest, TheFooterAndTheAccountMenuOpenAbout) {
    UpdateController bare(folder.filePath(QStringLiteral("Backups")), std::nullopt);
    open(bare);
    EXPECT_FALSE(screen.find<QWidget>(QStringLiteral("UpdateBanner"))->isVisible());
    auto* footer = screen.find<QPushButton>(QStringLiteral("about"));
    EXPECT_EQ(footer->text(), "Version " + programVersion() + "  ·  About");

    screen.click(QStringLiteral("about"));
    QDialog* about = screen.dialog(QStringLiteral("AboutDialog"));
    EXPECT_EQ(screen.label(QStringLiteral("aboutNoUpdates"), about),
              QStringLiteral("Automatic updates are not set up for this build."));
    screen.click(QStringLiteral("close"), about);
    EXPECT_FALSE(isOpen("AboutDialog"));

    QStringList entries;
    QAction* aboutAndUpdates = nullptr;
    for (QAction* action : screen.find<QToolButton>(QStringLiteral("accountMenu"))->menu()->actions()) {
        entries << action->text();
        if (action->objectName() == QLatin1String("aboutAndUpdates")) aboutAndUpdates = action;
    }
    // Comparing the whole list fixes the order as well and fails on an extra entry.
    EXPECT_EQ(entries, (QStringList{"Change passphrase", "About and updates", "Sign out"}));
    ASSERT_NE(aboutAndUpdates, nullptr);
    aboutAndUpdates->trigger();
    EXPECT_TRUE(isOpen("AboutDialog"));
}

// From the first workspace's background check to the restart, and the next start's "What's new", against the
// test's own feed and key.
TEST_F(WorkspaceUpdatesTest, TheWholeRoadFromTheBannerToWhatsNewAfterTheRestart) {
    // Gives the installation a file to replace; its different content later shows which program is
    // in place.
    writeFile(programFile(), "old program");
    // The release is this build's version, so that the next start is the new program.
    publish(
        server, key,
        {.version = programVersion(),
         .archive = releasePackage("new program"),
         .notes = QJsonArray{QJsonObject{
             {"version", programVersion()}, {"published", "2026-01-10"}, {"changes", QJsonArray{"Faster diary"}}}}});
    std::unique_ptr<UpdateController> updates = controllerOnTheTestFeed();
    open(*updates);

    // Opening the workspace starts the background checks; the banner stands above the top bar.
    EXPECT_TRUE(QTest::qWaitFor([this] { return screen.find<QWidget>(QStringLiteral("UpdateBanner"))->isVisible(); }));
    EXPECT_EQ(screen.label(QStringLiteral("bannerText")), "Quillbrook " + programVersion() + " is available.");
    // A smaller y is higher up, so the banner must start above the bar.
    EXPECT_LT(top("UpdateBanner"), top("topBar"));
    screen.click(QStringLiteral("bannerUpdate"));
    screen.click(QStringLiteral("installAndRestart"), screen.dialog(QStringLiteral("UpdateDialog")));
    // Waiting for either outcome ends the wait early on a failed installation; the checks below
    // then tell the two apart.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !exited.empty() || updates->installFailed(); }));
    EXPECT_EQ(updates->status(), "Installing " + programVersion() + "…");
    EXPECT_EQ(exited, std::vector<Store*>{store.get()});
    EXPECT_EQ(launched, QStringList{programFile()});
    QFile installed(programFile());
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), "new program");
    const QStringList backupFiles = QDir(folder.filePath(QStringLiteral("Backups"))).entryList(QDir::Files);
    // Must stop the test on failure, because first() on an empty list is invalid.
    ASSERT_EQ(backupFiles.size(), 1);
    EXPECT_TRUE(backupFiles.first().startsWith("pre-update-0.2.0-to-" + programVersion() + "-"));

    // The next start of the host program: its clean-up hands the notes to the first workspace, which shows them once.
    workspace.reset();
    // Assigning destroys the first controller, which is why the window that uses it was closed
    // just before.
    updates = _updates(folder.path(), programFile());
    EXPECT_FALSE(QFile::exists(programFile() + ".old"));
    open(*updates);
    EXPECT_TRUE(QTest::qWaitFor([this] { return isOpen("WhatsNewDialog"); }));
    QDialog* whatsNew = screen.dialog(QStringLiteral("WhatsNewDialog"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle"), whatsNew), "What's new in Quillbrook " + programVersion());
    EXPECT_EQ(screen.label(QStringLiteral("noteHeading"), whatsNew), "Version " + programVersion() + " · 2026-01-10");
    EXPECT_EQ(screen.find<QPushButton>(QStringLiteral("gotIt"), whatsNew)->text(), "Got it");
    screen.click(QStringLiteral("gotIt"), whatsNew);
    EXPECT_FALSE(isOpen("WhatsNewDialog"));
    EXPECT_FALSE(updates->takePendingNotes().has_value());
    // A further controller over the same folder has no notes either, so their having been shown is
    // kept beyond the life of one controller.
    EXPECT_FALSE(_updates(folder.path(), programFile())->takePendingNotes().has_value());
}

}  // namespace
}  // namespace qb::test
