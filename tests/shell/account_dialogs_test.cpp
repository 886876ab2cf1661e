/*
 * Drives the local users dialog and the passphrase prompt through their widgets and checks what
 * the user is told against what the store then holds. The fixture opens a dialog over a plain
 * workspace widget, ScreenDriver finds, fills and clicks the controls by object name, and each
 * status text the dialogs report is collected in one list. Most outcomes are confirmed by a fresh
 * sign-in or a row count, because a message alone would not show that the store changed or stayed
 * as it was. Such a sign-in replaces the current user, so a test that goes on managing accounts
 * must sign the administrator in again.
 */
#include "shell/account_dialogs.h"
#include "store/permissions.h"
#include "support/accounts_fixture.h"
#include "support/screen_test.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDialog>
#include <QTest>

namespace qb::test {
namespace {

const QString kNewPassphrase = QStringLiteral("river stones at dusk");

// The administrator signed in, with "bob" at reception beside alice, over a stand-in for the workspace.
class AccountDialogsTest : public StaffTest {
protected:
    void SetUp() override {
        // The base fixture must come first, since setUpStaff and addAccount work on the store, and
        // bob needs the practice to be assigned to him.
        StaffTest::SetUp();
        setUpStaff();
        bob = addAccount(*store, QStringLiteral("bob"), role::reception, {practice});
        ScreenDriver::showActive(workspace, 1000, 760);
    }
    // Runs before the fixture's members are destroyed, while the store, the workspace and the
    // status list that a dialog refers to still exist.
    void TearDown() override { ScreenDriver::settle(); }

    WorkspaceStatus status() {
        // Texts are appended in order, so last() is the newest report, and an empty list proves
        // that nothing was reported at all.
        return [this](const QString& text) { statuses << text; };
    }
    void openUsers() { (new LocalUsersDialog(workspace, *store, status()))->open(); }
    // Rows are named after their account, for example "account-bob". Passing a row as the search
    // scope picks that account's button, as the button names repeat from row to row.
    QWidget* line(const QString& username) { return screen.find<QWidget>(QStringLiteral("account-") + username); }
    // Fills and saves the open passphrase prompt.
    void answerPrompt(const QString& replacement, const QString& confirmation, const QString& current = {}) {
        QDialog* prompt = screen.dialog(QStringLiteral("PassphrasePrompt"));
        // Only the prompt for one's own passphrase has this field. A reset has none, so the
        // default empty value skips it.
        if (!current.isEmpty()) screen.type(QStringLiteral("currentPassphrase"), current, prompt);
        screen.type(QStringLiteral("newPassphrase"), replacement, prompt);
        screen.type(QStringLiteral("confirmPassphrase"), confirmation, prompt);
        screen.click(QStringLiteral("confirm"), prompt);
    }
    std::int64_t auditRows() { return rowCount(QStringLiteral("audit_events")); }

    Id bob = 0;
    QWidget workspace;
    QStringList statuses;
    ScreenDriver screen{[this] { return &workspace; }};
};

TEST_F(AccountDialogsTest, TheSignedInAccountCanBeResetButNotDisabled) {
    openUsers();
    QWidget* own = line(QStringLiteral("admin"));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->findChild<QWidget*>(QStringLiteral("resetPassphrase")), nullptr);
    // Neither button may exist on the own row, whichever state the account is in.
    EXPECT_EQ(own->findChild<QWidget*>(QStringLiteral("disableAccount")), nullptr);
    EXPECT_EQ(own->findChild<QWidget*>(QStringLiteral("enableAccount")), nullptr);
    EXPECT_EQ(screen.label(QStringLiteral("accountState"), line(QStringLiteral("bob"))),
              QStringLiteral("Reception · Active"));

    // The row is looked up again at each step instead of being kept, so the test does not depend
    // on the same widget surviving a change of state.
    screen.click(QStringLiteral("disableAccount"), line(QStringLiteral("bob")));
    EXPECT_EQ(statuses.last(), QStringLiteral("Account disabled."));
    EXPECT_EQ(screen.label(QStringLiteral("accountOutcome")), QStringLiteral("Account disabled."));
    EXPECT_EQ(screen.label(QStringLiteral("accountState"), line(QStringLiteral("bob"))),
              QStringLiteral("Reception · Disabled"));
    auto* enable = line(QStringLiteral("bob"))->findChild<QWidget*>(QStringLiteral("enableAccount"));
    ASSERT_NE(enable, nullptr);
    EXPECT_EQ(enable->toolTip(), QStringLiteral("Enable account"));
    screen.click(QStringLiteral("enableAccount"), line(QStringLiteral("bob")));
    EXPECT_EQ(statuses.last(), QStringLiteral("Account enabled."));
    // Signing in shows that enabling reached the store and not just the label.
    EXPECT_TRUE(store->signIn(QStringLiteral("bob"), testPassphrase()));
}

TEST_F(AccountDialogsTest, ARefusedCreationKeepsTheEntriesAndSaysWhy) {
    openUsers();
    QDialog* dialog = screen.dialog(QStringLiteral("LocalUsersDialog"));
    screen.type(QStringLiteral("newUsername"), QStringLiteral("carol"));
    screen.type(QStringLiteral("accountPassphrase"), kNewPassphrase);
    // The missing practice is the only fault: the passphrase has 20 characters, and the same
    // entries are accepted below once the box is ticked again.
    screen.find<QCheckBox>(QStringLiteral("practice-%1").arg(practice))->setChecked(false);
    const std::int64_t accounts = rowCount(QStringLiteral("user_accounts"));
    screen.click(QStringLiteral("createAccount"));

    const QString refused =
        QStringLiteral("Check the account name, 12-character passphrase, role and practice assignments.");
    // Comparing the whole list also proves that the refusal was reported exactly once.
    EXPECT_EQ(statuses, QStringList{refused});
    EXPECT_EQ(screen.label(QStringLiteral("accountOutcome")), refused);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(screen.text(QStringLiteral("newUsername")), QStringLiteral("carol"));
    EXPECT_EQ(screen.text(QStringLiteral("accountPassphrase")), kNewPassphrase);
    EXPECT_EQ(rowCount(QStringLiteral("user_accounts")), accounts);

    screen.find<QCheckBox>(QStringLiteral("practice-%1").arg(practice))->setChecked(true);
    screen.click(QStringLiteral("createAccount"));
    EXPECT_EQ(statuses.last(), QStringLiteral("Local account created."));
    EXPECT_FALSE(screen.has(QStringLiteral("LocalUsersDialog")));
    EXPECT_EQ(store->database.scalar(QStringLiteral("SELECT role FROM user_accounts WHERE username='carol'")).text(),
              QString(role::reception));
}

TEST_F(AccountDialogsTest, AResetTakesTheStoresRuleAndNamesTheAccount) {
    openUsers();
    screen.click(QStringLiteral("resetPassphrase"), line(QStringLiteral("bob")));
    EXPECT_EQ(screen.dialog(QStringLiteral("PassphrasePrompt"))->windowTitle(),
              QStringLiteral("Reset passphrase for bob"));
    EXPECT_EQ(screen.focused(), "newPassphrase");
    EXPECT_FALSE(screen.has(QStringLiteral("currentPassphrase")));
    // Eleven characters is one short of the minimum. Both entries match, so the refusal can only
    // come from the length rule.
    answerPrompt(QStringLiteral("elevenchars"), QStringLiteral("elevenchars"));
    EXPECT_EQ(statuses.last(), QStringLiteral("Use a passphrase of 12 to 200 characters."));
    EXPECT_TRUE(store->signIn(QStringLiteral("bob"), testPassphrase()));
    // The check above left bob signed in. The administrator has to be back before the next reset,
    // and going on without that would make the later results meaningless.
    ASSERT_TRUE(store->signIn(QStringLiteral("admin"), adminPassphrase()));

    screen.click(QStringLiteral("resetPassphrase"), line(QStringLiteral("bob")));
    answerPrompt(kNewPassphrase, kNewPassphrase);
    EXPECT_EQ(statuses.last(),
              QStringLiteral("Temporary passphrase set. bob chooses their own at next sign-in; lockout "
                             "and remembered PINs are cleared."));
    EXPECT_EQ(screen.label(QStringLiteral("accountOutcome")), statuses.last());
    EXPECT_TRUE(screen.dialog(QStringLiteral("LocalUsersDialog"))->isVisible());
    EXPECT_TRUE(store->signIn(QStringLiteral("bob"), kNewPassphrase));
    // The passphrase set by a reset lets bob in but stays marked as temporary until he replaces
    // it.
    EXPECT_TRUE(store->mustChangePassword());
}

TEST_F(AccountDialogsTest, APromptThatDiffersOrIsCancelledWritesNothing) {
    openUsers();
    // Counted once the dialog is open, so that whatever opening it may record is not mistaken for
    // an effect of the prompt.
    const std::int64_t events = auditRows();
    screen.click(QStringLiteral("resetPassphrase"), line(QStringLiteral("bob")));
    answerPrompt(kNewPassphrase, kNewPassphrase + QStringLiteral("!"));
    // A mismatch is shown inside the prompt, which stays open; it never reaches the status list,
    // as the empty list below confirms.
    EXPECT_EQ(screen.label(QStringLiteral("dialogError"), screen.dialog(QStringLiteral("PassphrasePrompt"))),
              QStringLiteral("The new passphrases do not match."));
    screen.click(QStringLiteral("cancel"), screen.dialog(QStringLiteral("PassphrasePrompt")));
    EXPECT_FALSE(screen.has(QStringLiteral("PassphrasePrompt")));
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_EQ(auditRows(), events);
    // This comes after the audit comparison, so nothing the sign-in itself records can enter the
    // count.
    EXPECT_TRUE(store->signIn(QStringLiteral("bob"), testPassphrase()));
}

TEST_F(AccountDialogsTest, ChangingTheOwnPassphraseChecksTheCurrentOne) {
    changeOwnPassphrase(workspace, *store, status());
    EXPECT_EQ(screen.dialog(QStringLiteral("PassphrasePrompt"))->windowTitle(),
              QStringLiteral("Change your passphrase"));
    EXPECT_EQ(screen.focused(), "currentPassphrase");
    // The two new entries agree, which leaves the wrong current passphrase as the only reason to
    // refuse.
    answerPrompt(kNewPassphrase, kNewPassphrase, QStringLiteral("not my passphrase"));
    EXPECT_EQ(statuses.last(), QStringLiteral("Your current passphrase is incorrect."));
    EXPECT_EQ(screen.label(QStringLiteral("SnackBar")), statuses.last());

    changeOwnPassphrase(workspace, *store, status());
    answerPrompt(kNewPassphrase, kNewPassphrase, adminPassphrase());
    EXPECT_EQ(statuses.last(), QStringLiteral("Your passphrase has been changed."));
    // Signing out first makes the next sign-in depend on the stored passphrase and not on the
    // session that was already open.
    store->signOut();
    EXPECT_TRUE(store->signIn(QStringLiteral("admin"), kNewPassphrase));
}

}  // namespace
}  // namespace qb::test
