/*
 * Drives the update screens by clicks and reads their labels, on a plain window with a controller
 * and an updater that talk to a test feed server. A test that needs the feed first sets what the
 * server answers and then calls start(), which builds updater, controller and banner in that
 * order. Network answers arrive through the event loop, so tests wait on the controller's state
 * before they read the screens. Widgets are looked up by object name, which makes those names and
 * the exact wording part of what is tested.
 */
#include "support/screen_test.h"
#include "support/store_fixture.h"
#include "support/test_clock.h"
#include "ui/theme.h"
#include "update/screens/about_dialog.h"
#include "update/screens/release_notes_view.h"
#include "update/screens/update_banner.h"
#include "update/screens/update_dialog.h"
#include "update/screens/whats_new_dialog.h"
#include "update/update_controller.h"
#include "update/update_test_support.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace qb::test {
namespace {

using namespace std::chrono_literals;

QJsonObject noteJson(const QString& version, const QString& published, const QStringList& changes) {
    return {{"version", version}, {"published", published}, {"changes", QJsonArray::fromStringList(changes)}};
}

// The update screens on a bare window standing in for the workspace: the banner across its top.
class UpdateScreensTest : public StoreTest {
protected:
    // The theme goes on before the window exists, as later checks compare painted and palette
    // colours. If the assertion fails, window stays null and GoogleTest skips the test body.
    void SetUp() override {
        applyTheme(*qApp);
        StoreTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(program()));
        window = std::make_unique<QWidget>();
        ScreenDriver::showActive(*window, 1100, 760);
    }
    // The window goes first because it owns the banner and the dialogs, which were built on the
    // controller. Left to the destructor, the members would go in reverse order of declaration and
    // the controller would die before the widgets using it.
    void TearDown() override {
        window.reset();
        updates.reset();
        ScreenDriver::settle();
    }
    QString program() const { return folder.filePath(QStringLiteral("program")); }
    QString updatesFolder() const { return folder.filePath(QStringLiteral("Updates")); }
    QString backups() const { return folder.filePath(QStringLiteral("Backups")); }

    // The controller, with an updater at 0.2.0 on the test's feed unless told otherwise, and the banner on it.
    void start(bool withUpdater = true, UpdateControllerOptions options = {}) {
        // Without an updater the null pointer is passed on as it is; the controller then has to
        // manage without one.
        std::unique_ptr<AppUpdater> updater;
        // The callback only notes the file name in launched and starts nothing.
        if (withUpdater)
            updater = std::make_unique<AppUpdater>(
                server.address(QStringLiteral("/updates/")), program(), updatesFolder(),
                testOptions(key.publicKey(), [this](const QString& file) { launched.append(file); }));
        // A test's own exit operation is kept. Otherwise one that only counts its calls goes in,
        // so that it does not end the test process.
        if (!options.exitAfterInstall) options.exitAfterInstall = [this](Store&) { ++exits; };
        updates = std::make_unique<UpdateController>(backups(), std::nullopt, std::move(updater), std::move(options));
        banner = new UpdateBanner(*updates, *store);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the banner to the window's layout makes the window its parent and owner. The
        // stretch below keeps it at the top. Call start() once per test, since a widget that
        // already has a layout does not take a second one.
        layout->addWidget(banner);
        layout->addStretch();
    }
    // check() returns before the answer is there. The wait runs the event loop for at most five
    // seconds, the default of qWaitFor, and a timeout is recorded without stopping the test.
    void checkNow() {
        updates->check();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !updates->checking(); }));
        ScreenDriver::settle();
    }
    // A dialog that was deleted and one that is only hidden both count as closed. Settling first
    // lets an opening or closing still in the event queue take effect.
    bool isOpen(const char* name) {
        ScreenDriver::settle();
        auto* dialog = window->findChild<QDialog*>(QLatin1String(name));
        return dialog && dialog->isVisible();
    }
    QPushButton* button(const char* name) { return screen.find<QPushButton>(QLatin1String(name)); }
    // Samples the banner as it is painted, near its top left corner, so a colour that is set but
    // not drawn would not pass.
    QColor tint() { return banner->grab().toImage().pixelColor(2, 2); }
    // Polishing applies the style to the label; before that its palette may not yet hold the final
    // colour.
    static QColor colourOf(QLabel* label) {
        label->ensurePolished();
        return label->palette().color(label->foregroundRole());
    }
    // Hidden labels are included, and the tests compare the order in which the labels are found as
    // well as their texts.
    QStringList texts(const char* name, QWidget* within) {
        QStringList found;
        for (QLabel* label : within->findChildren<QLabel*>(QLatin1String(name))) found.append(label->text());
        return found;
    }

    TestClock clock{QStringLiteral("2026-03-02T07:00:00Z")};
    FeedKey key;
    FeedServer server;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<UpdateController> updates;
    // Owned by window, so it must not be used after TearDown has reset the window.
    UpdateBanner* banner = nullptr;
    // Takes a function and not a pointer because the window is made only later, in SetUp.
    ScreenDriver screen{[this] { return window.get(); }};
    QStringList launched;
    int exits = 0;
};

// Dialog and banner follow the same controller, so a check started in one must change both while
// the dialog stays open. The clock is set to 09:41 local time, which is the time the last-checked
// label must show.
TEST_F(UpdateScreensTest, ACheckFromAboutTurnsTheOpenDialogAndTheBannerToTheRelease) {
    publish(server, key, {.version = QStringLiteral("0.3.0")});
    clock.setLocal(QStringLiteral("2026-03-02T09:41"));
    start();
    EXPECT_FALSE(banner->isVisible());

    showAboutAndUpdates(*window, *updates, *store);
    screen.dialog(QStringLiteral("AboutDialog"));
    EXPECT_EQ(screen.label(QStringLiteral("aboutVersion")), "Quillbrook 0.2.0");
    EXPECT_EQ(screen.label(QStringLiteral("aboutLastChecked")), "Not checked for updates yet.");
    EXPECT_EQ(screen.label(QStringLiteral("aboutStatus")), "");
    EXPECT_EQ(button("aboutAction")->text(), "Check for updates");

    screen.click(QStringLiteral("aboutAction"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !updates->checking(); }));
    EXPECT_EQ(button("aboutAction")->text(), "Update to 0.3.0");
    EXPECT_EQ(screen.label(QStringLiteral("aboutStatus")), "Quillbrook 0.3.0 is available.");
    EXPECT_EQ(screen.label(QStringLiteral("aboutLastChecked")), "Last checked at 09:41.");
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(screen.label(QStringLiteral("bannerText"), banner), "Quillbrook 0.3.0 is available.");
    EXPECT_EQ(tint(), QColor(0xFFE3F2EF));

    // The button keeps its object name but now has another job: it closes About and opens the
    // update dialog.
    screen.click(QStringLiteral("aboutAction"));
    EXPECT_FALSE(isOpen("AboutDialog"));
    screen.dialog(QStringLiteral("UpdateDialog"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle")), "Update to Quillbrook 0.3.0");
}

// The server gives no answer, so the running state lasts long enough to be read. The button must
// come back within the five seconds of qWaitFor, so the updater's own time limit has to be shorter
// than that.
TEST_F(UpdateScreensTest, WhileACheckRunsItsButtonWaitsAndTheStatusSaysSo) {
    server.silence();
    start();
    showAboutAndUpdates(*window, *updates, *store);
    screen.click(QStringLiteral("aboutAction"));
    EXPECT_FALSE(button("aboutAction")->isEnabled());
    EXPECT_EQ(screen.label(QStringLiteral("aboutStatus")), "Checking for updates…");
    EXPECT_TRUE(QTest::qWaitFor([this] { return button("aboutAction")->isEnabled(); }));
    EXPECT_EQ(screen.label(QStringLiteral("aboutStatus")),
              "The update server did not respond. The app keeps working offline.");
}

// The running version 0.2.0 lies below the minimumVersion 0.3.0, which makes the release required.
// Wording and tint change, while both buttons stay as they are.
TEST_F(UpdateScreensTest, ARequiredReleaseTurnsTheBannerRed) {
    publish(server, key, {.version = QStringLiteral("0.3.0"), .minimumVersion = QStringLiteral("0.3.0")});
    start();
    checkNow();
    EXPECT_EQ(screen.label(QStringLiteral("bannerText"), banner),
              "Quillbrook 0.3.0 is a required update. Install it as soon as you can.");
    EXPECT_EQ(tint(), QColor(0xFFFDE2E1));
    EXPECT_EQ(button("bannerWhatsNew")->text(), "What's new");
    EXPECT_EQ(button("bannerUpdate")->text(), "Update");
}

TEST_F(UpdateScreensTest, WithoutAnUpdaterAboutSaysSoAndOffersOnlyClose) {
    start(false);
    QDialog* about = showAboutAndUpdates(*window, *updates, *store);
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle")), "About Quillbrook");
    // With no updater to report 0.2.0, the dialog falls back to the program's own version.
    EXPECT_EQ(screen.label(QStringLiteral("aboutVersion")), "Quillbrook " + programVersion());
    EXPECT_EQ(screen.label(QStringLiteral("aboutNoUpdates")), "Automatic updates are not set up for this build.");
    QStringList buttons;
    // findChildren also returns hidden buttons, so the check button must not exist at all; hiding
    // it would fail here.
    for (QPushButton* b : about->findChildren<QPushButton*>()) buttons.append(b->text());
    EXPECT_EQ(buttons, QStringList{"Close"});
    screen.click(QStringLiteral("close"));
    EXPECT_FALSE(isOpen("AboutDialog"));
}

// Follows one dialog from opening through the download to the failure. Only 40,000 of 100,000
// bytes arrive, so the share stops at about 0.4: above zero for the progress checks, and short of
// a finished archive.
TEST_F(UpdateScreensTest, TheUpdateDialogShowsTheChangesAndAFailedInstallStaysOpenInRed) {
    publish(server, key,
            {.version = QStringLiteral("0.3.0"),
             .archive = QByteArray(100'000, 'a'),
             .notes = QJsonArray{noteJson("0.3.0", "2026-01-10", {"Faster diary", "Clearer invoices"})}});
    // The archive arrives in part and then stalls.
    server.answerPartly(QStringLiteral("/updates/quillbrook-0.3.0.zip"), QByteArray(100'000, 'a'), 40'000,
                        FeedServer::Ending::Stall);
    start();
    checkNow();
    screen.click(QStringLiteral("bannerWhatsNew"));
    QDialog* dialog = screen.dialog(QStringLiteral("UpdateDialog"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle")), "Update to Quillbrook 0.3.0");
    EXPECT_EQ(screen.label(QStringLiteral("updateIntro")), "You have 0.2.0. Here's what changed:");
    EXPECT_EQ(texts("noteHeading", dialog), QStringList{"Version 0.3.0 · 2026-01-10"});
    EXPECT_EQ(texts("bullet", dialog), (QStringList{"•  ", "•  "}));
    EXPECT_EQ(texts("change", dialog), (QStringList{"Faster diary", "Clearer invoices"}));
    EXPECT_FALSE(screen.find<QProgressBar>(QStringLiteral("updateProgress"))->isVisible());
    EXPECT_EQ(screen.label(QStringLiteral("updateStatus")), "");

    screen.click(QStringLiteral("installAndRestart"));
    // progress() is empty before the install and starts at 0, so the wait is for a value above
    // zero; the bar check below would otherwise run too early.
    EXPECT_TRUE(QTest::qWaitFor([this] { return updates->progress().value_or(0) > 0; }));
    EXPECT_FALSE(button("installAndRestart")->isEnabled());
    EXPECT_FALSE(button("later")->isEnabled());
    auto* bar = screen.find<QProgressBar>(QStringLiteral("updateProgress"));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(screen.label(QStringLiteral("updateStatus")), "Downloading 0.3.0…");

    // The stall ends only when the updater gives up, again within the five seconds of the wait.
    EXPECT_TRUE(QTest::qWaitFor([this] { return updates->installFailed(); }));
    EXPECT_TRUE(isOpen("UpdateDialog"));
    EXPECT_EQ(screen.label(QStringLiteral("updateStatus")), "The download stalled. Try again later.");
    EXPECT_EQ(colourOf(screen.find<QLabel>(QStringLiteral("updateStatus"))), QColor(0xFFB3261E));
    // Both buttons come back, so the user can try again or leave; during the download neither was
    // possible.
    EXPECT_TRUE(button("installAndRestart")->isEnabled());
    EXPECT_TRUE(button("later")->isEnabled());
    EXPECT_FALSE(bar->isVisible());
    screen.click(QStringLiteral("later"));
    EXPECT_FALSE(isOpen("UpdateDialog"));
}

// The only note is for 0.1.0, older than the running 0.2.0, so none is left to show and the
// placeholder text takes its place. The dialog is opened by the banner's other button here, which
// leads to the same dialog.
TEST_F(UpdateScreensTest, AReleaseWithoutNewerNotesSaysNoneWerePublished) {
    publish(server, key, {.version = QStringLiteral("0.3.0"), .notes = QJsonArray{noteJson("0.1.0", "", {"Old"})}});
    start();
    checkNow();
    screen.click(QStringLiteral("bannerUpdate"));
    screen.dialog(QStringLiteral("UpdateDialog"));
    EXPECT_EQ(screen.label(QStringLiteral("EmptyNote")), "No release notes were published for this version.");
    EXPECT_FALSE(screen.has(QStringLiteral("noteHeading")));
}

// The view needs no controller, so start() is not called. An empty date drops the separator along
// with it, and one change plus two changes give three bullets.
TEST_F(UpdateScreensTest, NotesReadVersionAndDateThenOneBulletPerChange) {
    ReleaseNotesView view({{"0.3.0", "2026-01-10", {"Faster diary"}}, {"0.2.1", "", {"One", "Two"}}}, 320);
    EXPECT_EQ(texts("noteHeading", &view), (QStringList{"Version 0.3.0 · 2026-01-10", "Version 0.2.1"}));
    EXPECT_EQ(texts("change", &view), (QStringList{"Faster diary", "One", "Two"}));
    EXPECT_EQ(texts("bullet", &view), QStringList(3, "•  "));
}

// Uses programVersion() in both input and expectation, so a new version number does not break the
// test.
TEST_F(UpdateScreensTest, WhatsNewNamesThisVersionAndGotItClosesIt) {
    showWhatsNew(*window, {{programVersion(), "2026-01-10", {"Faster diary"}}});
    screen.dialog(QStringLiteral("WhatsNewDialog"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle")), "What's new in Quillbrook " + programVersion());
    EXPECT_EQ(screen.label(QStringLiteral("noteHeading")), "Version " + programVersion() + " · 2026-01-10");
    screen.click(QStringLiteral("gotIt"));
    EXPECT_FALSE(isOpen("WhatsNewDialog"));
}

// A child added to a window already on screen stays hidden until show() is called, so neither
// request may open anything at first. After show() exactly one dialog appears, and the widget that
// is never shown gets none.
TEST_F(UpdateScreensTest, WhatsNewWaitsForTheScreensFirstFrameAndNotForAHiddenOne) {
    QWidget hidden;
    showWhatsNewAfterFirstFrame(hidden, {{programVersion(), "", {"Faster diary"}}});
    auto* screenPart = new QWidget(window.get());
    showWhatsNewAfterFirstFrame(*screenPart, {{programVersion(), "", {"Faster diary"}}});
    EXPECT_FALSE(isOpen("WhatsNewDialog"));
    screenPart->show();
    EXPECT_TRUE(QTest::qWaitFor([this] { return isOpen("WhatsNewDialog"); }));
    EXPECT_EQ(window->findChildren<QDialog*>(QStringLiteral("WhatsNewDialog")).size(), 1);
    EXPECT_TRUE(hidden.findChildren<QDialog*>().isEmpty());
}

}  // namespace
}  // namespace qb::test
