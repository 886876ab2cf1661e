/*
 * Drives the recovery screen through its widgets against an encrypted store that its key file does
 * not open, then checks the message, the bytes of the key file and whether the Desktop appears.
 * The fixture writes the store under one key and creates the key file separately, so the two
 * disagree before the first code is entered. Tests pass codes through enter() and compare the file
 * with the bytes saved at the start, or load it and compare the key. The last test then opens the
 * same folder the way a start of the program does.
 */
#include "shell/key_recovery.h"
#include "shell/auth_gate.h"
#include "shell/startup.h"
#include "store/key_vault.h"
#include "store/permissions.h"
#include "support/accounts_fixture.h"
#include "support/screen_test.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace qb::test {
namespace {

// Encrypted data whose key file holds another installation's key, as after a move to another user account.
class KeyRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(folder()));
        {
            // The store lives in this block alone, so the fixture no longer holds it when the
            // recovery screen opens the same database.
            auto store = openTestStore(databasePath(), key);
            addPracticeRow(*store, QStringLiteral("Main practice"));
            addAccount(*store, QStringLiteral("admin"), role::administrator, {1});
        }
        KeyVault::create(keyPath());
        // The bytes are taken after create(), so a later difference means that a try changed the
        // file.
        keyFileBefore = read(keyPath());
        ScreenDriver::showActive(recovery, 1000, 760);
    }
    void TearDown() override { ScreenDriver::settle(); }

    QString folder() const { return base.filePath(QStringLiteral("Vorlanthe Industries/Quillbrook/Preview")); }
    QString databasePath() const { return folder() + QStringLiteral("/practice.sqlite3"); }
    QString keyPath() const { return folder() + QStringLiteral("/practice.key"); }
    // A file that cannot be opened reads as empty, the same as an empty one.
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString error() { return screen.label(QStringLiteral("KeyRecoveryError")); }
    void enter(const QString& code) {
        screen.type(QStringLiteral("recoveryKey"), code);
        screen.click(QStringLiteral("unlock"));
    }

    // Declared before recovery because members are initialised in this order and recovery's paths
    // are built from base.
    QTemporaryDir base;
    const QString key = testKey();
    QByteArray keyFileBefore;
    KeyRecovery recovery{databasePath(), keyPath()};
    ScreenDriver screen{[this] { return &recovery; }};
};

TEST_F(KeyRecoveryTest, TheCodeFieldIsFocusedAndShownAsTyped) {
    EXPECT_EQ(screen.focused(), "recoveryKey");
    auto* field = screen.find<QLineEdit>(QStringLiteral("recoveryKey"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("XXXX-XXXX-…"));
    EXPECT_TRUE(error().isEmpty());
}

TEST_F(KeyRecoveryTest, TextThatIsNotACodeTouchesNothing) {
    // Nothing at all, too few digits, and the right length with a letter outside 0-9 and A-F.
    for (const QString& typed : {QString(), QStringLiteral("1234-5678"), QString(64, u'g')}) {
        enter(typed);
        EXPECT_EQ(error(), QStringLiteral("A recovery key has 64 letters and digits (0-9, A-F)."));
    }
    EXPECT_EQ(read(keyPath()), keyFileBefore);
}

TEST_F(KeyRecoveryTest, ACodeOfOtherDataLeavesTheKeyFileAsItWas) {
    QString wrong = KeyVault::recoveryCode(key);
    // The first digit becomes 1 if it was 0 and 0 otherwise, so the code differs from the real one
    // but keeps its form. It passes the format check and fails at the unlocking.
    wrong[0] = wrong[0] == u'0' ? u'1' : u'0';
    enter(wrong);
    EXPECT_EQ(error(), QStringLiteral("That recovery key does not unlock this data."));
    EXPECT_EQ(screen.text(QStringLiteral("recoveryKey")), wrong);
    EXPECT_EQ(read(keyPath()), keyFileBefore);
    EXPECT_FALSE(screen.has(QStringLiteral("Desktop")));
}

TEST_F(KeyRecoveryTest, AKeyFileThatCannotBeWrittenFailsTheTryAndTheNextTryOpensAnew) {
    ASSERT_TRUE(QFile::remove(keyPath()));
    // A folder in the place of the key file makes the write fail whatever rights the test runs
    // with.
    ASSERT_TRUE(QDir().mkpath(keyPath()));
    enter(KeyVault::recoveryCode(key));
    EXPECT_EQ(error(), QStringLiteral("The practice data could not be opened."));
    EXPECT_FALSE(screen.has(QStringLiteral("Desktop")));

    ASSERT_TRUE(QDir(keyPath()).removeRecursively());
    // The code is not typed again: the failed try has to leave it in the field and the screen
    // ready to open the data afresh.
    screen.click(QStringLiteral("unlock"));
    EXPECT_TRUE(screen.has(QStringLiteral("Desktop")));
}

TEST_F(KeyRecoveryTest, TheCodeAsTheRecoveryDialogShowsItUnlocks) {
    enter(KeyVault::recoveryCode(key));
    EXPECT_TRUE(screen.has(QStringLiteral("Desktop")));
    EXPECT_EQ(KeyVault::load(keyPath()), key);
}

TEST_F(KeyRecoveryTest, ACodeTypedLooselyUnlocksAfterAFailedTryAndTheNextStartGoesToTheGate) {
    const QString shown = KeyVault::recoveryCode(key);
    enter(shown.left(10));
    // The ten characters above fail as too short. This entry drops the hyphens and the capitals,
    // and is sent with Return instead of the button.
    screen.type(QStringLiteral("recoveryKey"), shown.toLower().remove(u'-'));
    QTest::keyClick(screen.find<QLineEdit>(QStringLiteral("recoveryKey")), Qt::Key_Return);
    ASSERT_TRUE(screen.has(QStringLiteral("Desktop")));
    EXPECT_NE(recovery.findChild<AuthGate*>(), nullptr);
    EXPECT_FALSE(screen.has(QStringLiteral("recoveryKey")));
    EXPECT_EQ(KeyVault::load(keyPath()), key);

    // The start is given the base folder and has to arrive at the subfolder that folder() spells
    // out.
    const StartupOutcome next = openPracticeData(base.path());
    EXPECT_EQ(next.screen, FirstScreen::Desktop);
    ASSERT_NE(next.session.store, nullptr);
    EXPECT_TRUE(next.session.store->accountsExist());
}

}  // namespace
}  // namespace qb::test
