/*
 * Tests the controller between the screens and the updater: its checks, status texts, download
 * progress, backup and the hand-over to the exit operation. The fixture connects it to a test feed
 * server and puts recorders where the program would be launched or closed. An install test first
 * publishes a release and checks for it, because install() is given only the store and not a
 * release. Answers come through the event loop, so checkNow() and installNow() wait on the
 * controller's state before a test reads the result.
 */
#include "update/update_controller.h"

#include "platform/program_files.h"
#include "store/key_vault.h"
#include "store/permissions.h"
#include "support/accounts_fixture.h"
#include "support/test_clock.h"
#include "update_test_support.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace qb {
namespace {

using namespace std::chrono_literals;

// Taking the notes empties them: the second call gives nullopt, so the same notes cannot be shown
// twice.
TEST(UpdateController, HandsOutThePendingNotesOnce) {
    const ReleaseNote note{QStringLiteral("1.0.0"), QStringLiteral("2026-12-01"), {QStringLiteral("Faster diary")}};
    UpdateController updates(QStringLiteral("Backups"), std::vector<ReleaseNote>{note});
    EXPECT_EQ(updates.takePendingNotes(), std::vector<ReleaseNote>{note});
    EXPECT_EQ(updates.takePendingNotes(), std::nullopt);
}

class UpdateControllerTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(program()));
    }
    QString program() const { return folder.filePath(QStringLiteral("program")); }
    QString updatesFolder() const { return folder.filePath(QStringLiteral("Updates")); }
    QString backups() const { return folder.filePath(QStringLiteral("Backups")); }

    // A controller whose updater, at version 0.2.0, reads the feed at feed (by default the test's server).
    UpdateController& controller(UpdateControllerOptions options = {}, std::optional<QString> feed = {}) {
        // The recorder keeps the address of the store it was called with, so a test can check both
        // which store it was and how often the call came.
        if (!options.exitAfterInstall) options.exitAfterInstall = [this](Store& s) { exited.push_back(&s); };
        auto updater = std::make_unique<AppUpdater>(
            feed.value_or(server.address(QStringLiteral("/updates/"))), program(), updatesFolder(),
            test::testOptions(key.publicKey(), [this](const QString& file) { launched.append(file); }));
        // Assigning here destroys the controller of an earlier call, so a reference from that call
        // must not be used any more.
        updates = std::make_unique<UpdateController>(backups(), std::nullopt, std::move(updater), std::move(options));
        return *updates;
    }
    // The wait gives up after five seconds and records a failure, but the test goes on.
    void checkNow(bool manual) {
        updates->check(manual);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !updates->checking(); }));
    }
    // Installs and waits until the install failed or the exit operation ran.
    void installNow() {
        // After a successful install the recorder returns without exiting and the status stays at
        // "Installing", so waiting for the install to end is not enough. Growth of exited marks
        // success, counted from here in case an earlier install already added to it.
        const std::size_t exitsBefore = exited.size();
        updates->install(*store);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !updates->installing() || exited.size() > exitsBefore; }));
    }
    // A failed assertion returns only from this helper; the calling test would carry on with
    // nobody signed in.
    void signInAdministrator() {
        test::addAccount(*store, QStringLiteral("admin"), role::administrator, {});
        ASSERT_TRUE(store->signIn(QStringLiteral("admin"), test::testPassphrase()));
    }

    test::TestClock clock{QStringLiteral("2026-03-02T07:00:00Z")};
    test::FeedKey key;
    test::FeedServer server;
    std::unique_ptr<UpdateController> updates;
    std::vector<Store*> exited;
    QStringList launched;
};

// Built directly and not by controller(), which would add an updater. Every call must be a quiet
// no-op: no timer, no signal and no status text, even for a manual check.
TEST_F(UpdateControllerTest, WithoutAnUpdaterNothingChecksInstallsOrTicks) {
    UpdateController bare(backups(), std::nullopt);
    QSignalSpy changed(&bare, &UpdateController::changed);
    bare.startBackgroundChecks();
    bare.check(true);
    bare.install(*store);
    EXPECT_FALSE(bare.hasUpdater());
    EXPECT_TRUE(bare.findChildren<QTimer*>().isEmpty());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(bare.status(), "");
    EXPECT_EQ(bare.version(), programVersion());
}

TEST_F(UpdateControllerTest, ACheckFindsTheNewerReleaseAndWhenItWasDone) {
    test::publish(server, key, {.version = QStringLiteral("0.3.0")});
    clock.setLocal(QStringLiteral("2026-03-02T09:41"));
    UpdateController& c = controller();
    QSignalSpy changed(&c, &UpdateController::changed);
    c.check(true);
    EXPECT_TRUE(c.checking());
    EXPECT_EQ(c.status(), "Checking for updates…");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !c.checking(); }));
    ASSERT_TRUE(c.available().has_value());
    EXPECT_EQ(c.available()->version, "0.3.0");
    EXPECT_EQ(c.status(), "Quillbrook 0.3.0 is available.");
    EXPECT_EQ(c.lastChecked(), localNow());
    // One signal when the check starts and one when it ends; the spy is connected before the check
    // so that the first is counted.
    EXPECT_EQ(changed.count(), 2);
}

// A failed background check leaves the status alone, whatever it says at that moment, and only a
// manual one replaces it. The release found earlier and the time of the last successful check
// survive both kinds.
TEST_F(UpdateControllerTest, FailedChecksAreWordedOnlyWhenManualAndKeepTheEarlierAnswer) {
    test::publish(server, key, {.version = QStringLiteral("0.3.0")});
    UpdateController& c = controller();
    checkNow(false);
    const QDateTime firstChecked = *c.lastChecked();
    // Ten minutes pass so that a failed check that wrongly stored its time would differ from
    // firstChecked.
    clock.advanceSeconds(600);

    // Malformed notes: a failure of no update kind.
    test::publish(server, key,
                  {.version = QStringLiteral("0.4.0"), .notes = QJsonArray{QJsonObject{{"version", "x"}}}});
    checkNow(false);
    EXPECT_EQ(c.status(), "Quillbrook 0.3.0 is available.");
    checkNow(true);
    EXPECT_EQ(c.status(), "Could not check for updates right now.");
    EXPECT_EQ(c.available()->version, "0.3.0");
    EXPECT_EQ(c.lastChecked(), firstChecked);

    // The status still shows the earlier manual failure after this background one. The manual
    // check then names the code 500, where the malformed notes gave only the general sentence.
    server.answer(QStringLiteral("/updates/stable.json"), "{}", 500);
    checkNow(false);
    EXPECT_EQ(c.status(), "Could not check for updates right now.");
    checkNow(true);
    EXPECT_EQ(c.status(), "Update server returned 500. The app keeps working offline.");
    EXPECT_EQ(c.available()->version, "0.3.0");
    EXPECT_FALSE(c.checking());
}

// Nothing listens on a closed port, so the connection itself fails. A check without an answer does
// not count as done, and lastChecked stays empty.
TEST_F(UpdateControllerTest, AManualCheckOfflineSaysTheAppKeepsWorking) {
    UpdateController& c = controller({}, QStringLiteral("http://127.0.0.1:%1/updates/").arg(test::closedPort()));
    checkNow(true);
    EXPECT_EQ(c.status(), "No connection to the update server. The app keeps working offline.");
    EXPECT_FALSE(c.lastChecked().has_value());
}

// The feed now offers 0.2.0, the version already running. This is a valid answer and not a
// failure, so it replaces the earlier find, even in the background.
TEST_F(UpdateControllerTest, ABackgroundCheckFindingNothingNewerClearsTheEarlierRelease) {
    test::publish(server, key, {.version = QStringLiteral("0.3.0")});
    UpdateController& c = controller();
    checkNow(false);
    ASSERT_TRUE(c.available().has_value());
    test::publish(server, key, {.version = QStringLiteral("0.2.0")});
    checkNow(false);
    EXPECT_FALSE(c.available().has_value());
    EXPECT_EQ(c.status(), "Quillbrook 0.2.0 is the latest version.");
}

TEST_F(UpdateControllerTest, BackgroundChecksStartOnceAndKeepRunning) {
    test::publish(server, key, {.version = QStringLiteral("0.3.0")});
    // The first check soon, the periodic one much later.
    UpdateController& soon = controller({.firstCheck = 1ms, .checkPeriod = 1h});
    soon.startBackgroundChecks();
    // The second call must add nothing: two timers are expected below, one for the first check and
    // one for the periodic checks, where a repeated start would leave more.
    soon.startBackgroundChecks();
    EXPECT_TRUE(QTest::qWaitFor([&] { return soon.lastChecked().has_value(); }));
    const QList<QTimer*> timers = soon.findChildren<QTimer*>();
    ASSERT_EQ(timers.size(), 2);
    const QTimer* periodic = soon.findChild<QTimer*>(QStringLiteral("backgroundChecks"));
    ASSERT_NE(periodic, nullptr);
    EXPECT_TRUE(periodic->isActive());
    EXPECT_EQ(periodic->intervalAsDuration(), 1h);
    EXPECT_EQ(soon.status(), "Quillbrook 0.3.0 is available.");

    // The periodic check soon, the first one much later: it repeats.
    UpdateController& repeating = controller({.firstCheck = 1h, .checkPeriod = 1ms});
    server.answer(QStringLiteral("/updates/stable.json"), "{}", 500);
    // Counted before the start. The first check is an hour away, so three further requests can
    // come only from the periodic timer, and the 500 answers show that failures do not stop it.
    const qsizetype before = server.requested().size();
    repeating.startBackgroundChecks();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requested().size() >= before + 3; }));
}

// The sign-in is asked for only after the download, so the archive is already in the updates
// folder when the install fails. It stays there for the next attempt.
TEST_F(UpdateControllerTest, AnInstallNobodySignedInForFailsAfterTheDownloadAndReusesItNextTime) {
    test::publish(server, key, {.version = QStringLiteral("0.3.0"), .archive = QByteArray(200'000, 'a')});
    test::addAccount(*store, QStringLiteral("admin"), role::administrator, {});
    store->signOut();  // nobody signed in, with accounts present
    UpdateController& c = controller();
    checkNow(false);
    std::vector<std::pair<QString, std::optional<double>>> seen;
    // Records status and progress together at every signal, so the whole course of the install can
    // be checked afterwards.
    QObject::connect(&c, &UpdateController::changed, [&] { seen.emplace_back(c.status(), c.progress()); });

    installNow();
    EXPECT_EQ(c.status(), "The update could not be installed: Sign in before installing an update.");
    EXPECT_TRUE(c.installFailed());
    EXPECT_FALSE(c.progress().has_value());
    EXPECT_EQ(c.available()->version, "0.3.0");
    EXPECT_TRUE(QFile::exists(QDir(updatesFolder()).filePath(QStringLiteral("quillbrook-0.3.0.zip"))));
    EXPECT_TRUE(exited.empty());

    // During the download the share runs from 0 to 1; from the backup on there is none.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.front(), std::pair(QStringLiteral("Downloading 0.3.0…"), std::optional(0.0)));
    double last = 0;
    std::size_t i = 0;
    // The share may repeat but not fall, and must end at exactly 1. The index carries on into the
    // next loop, which covers all later steps.
    for (; i < seen.size() && seen[i].first == "Downloading 0.3.0…"; ++i) {
        ASSERT_TRUE(seen[i].second.has_value());
        EXPECT_GE(*seen[i].second, last);
        last = *seen[i].second;
    }
    EXPECT_EQ(last, 1.0);
    for (; i < seen.size(); ++i) EXPECT_FALSE(seen[i].second.has_value()) << seen[i].first.toStdString();

    // An unchanged request count shows that the second install used the stored archive and asked
    // the server for nothing.
    const qsizetype requests = server.requested().size();
    installNow();
    EXPECT_EQ(server.requested().size(), requests);
    EXPECT_EQ(c.status(), "The update could not be installed: Sign in before installing an update.");
}

TEST_F(UpdateControllerTest, AFailedDownloadShowsTheUpdateFailureAsItStands) {
    test::publish(server, key, {.version = QStringLiteral("0.3.0")});
    UpdateController& c = controller();
    checkNow(false);
    // Set after the check, so the release is found first and only its archive is missing. The
    // message stands alone, without the "could not be installed" opening that the sign-in failure
    // gets.
    server.answer(QStringLiteral("/updates/quillbrook-0.3.0.zip"), "gone", 404);
    installNow();
    EXPECT_EQ(c.status(), "Update download failed (404).");
    EXPECT_TRUE(c.installFailed());
    EXPECT_TRUE(c.available().has_value());
}

TEST_F(UpdateControllerTest, ASuccessfulInstallBacksUpFirstAndThenRunsTheExitOperationOnce) {
    test::publish(server, key, {.version = QStringLiteral("0.3.0"), .archive = test::releasePackage("new program")});
    signInAdministrator();
    // The backup's name carries this moment, with the colons of the time turned into hyphens:
    // 04:43:54.123 becomes 04-43-54.123. Windows does not allow colons in file names.
    clock.set(QStringLiteral("2026-12-26T04:43:54.123Z"));
    UpdateController& c = controller();
    checkNow(false);

    installNow();
    // Exactly one entry, so the exit operation ran once and with this store.
    ASSERT_EQ(exited, std::vector<Store*>{store.get()});
    EXPECT_EQ(c.status(), "Installing 0.3.0…");
    EXPECT_EQ(launched, QStringList{QDir(program()).filePath(QString::fromUtf8(platform::hostProgramFileName()))});
    const QString backup =
        QDir(backups()).filePath(QStringLiteral("pre-update-0.2.0-to-0.3.0-2026-12-26T04-43-54.123Z.sqlite3"));
    ASSERT_TRUE(QFile::exists(backup));
    // That the file exists says little; it must also open with the test key and pass the store's
    // own verification.
    Database copy = KeyVault::openEncrypted(backup, test::testKey());
    EXPECT_NO_THROW(Store::_verifyDatabase(copy));
}

TEST_F(UpdateControllerTest, CloseAndExitSignsOutClosesTheDataAndEndsWithCodeZero) {
    // In this style the child process starts the test program anew and runs this test from its
    // beginning, so it has its own fixture and its own sign-in.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    signInAdministrator();
    // The call is queued because a request to exit has no effect before exec() is running. Code 3
    // marks a store still signed in or a database still open; otherwise the event loop's own code
    // is passed on and must be 0.
    EXPECT_EXIT(
        {
            QTimer::singleShot(0, [this] { UpdateController::_closeAndExit(*store); });
            const int code = QCoreApplication::exec();
            std::exit(store->signedIn() || store->database.isOpen() ? 3 : code);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qb
