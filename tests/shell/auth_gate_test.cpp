/*
 * Takes the sign-in gate through its forms and dialogs: first administrator, passphrase, PIN,
 * forced change, PIN offer and recovery. Three things must stay in step, and the tests look at
 * each: the widgets, the accounts and tokens in the store, and the remembered entries in the
 * device file. The gate is built on the first access to a widget, so accounts, remembered users
 * and the clock have to be prepared before that. From then on, control goes through typed keys and
 * clicks, and a sign-out in the workspace leads back to the gate's form.
 */
#include "shell/auth_gate.h"
#include <QAction>
#include "platform/wording.h"
#include "shell/festive.h"
#include "store/device_memory.h"
#include "store/key_vault.h"
#include "store/permissions.h"
#include "support/accounts_fixture.h"
#include "support/counting_device_memory.h"
#include "support/screen_test.h"
#include "support/test_clock.h"
#include "ui/choice_chip.h"
#include "ui/text_field.h"
#include "ui/theme.h"
#include "update/update_controller.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace qb::test {
namespace {

// Both PINs step by two digits, which the rule against repeated digits and simple sequences lets
// through.
const QString kAdministratorPin = QStringLiteral("1357");
const QString kAlicePin = QStringLiteral("2468");

// Drives the real gate through its widgets, the way a user would.
class AuthGateTest : public StaffTest {
protected:
    void SetUp() override {
        // The theme is applied before any widget exists, as tests compare colours and widths with
        // its values.
        applyTheme(*qApp);
        StaffTest::SetUp();
        // One test puts a folder at this same path to make writes fail, so the name here and the
        // name there must agree.
        devices = std::make_unique<DeviceMemory>(folder.filePath(QStringLiteral("device.dat")));
        updates = std::make_unique<UpdateController>(folder.filePath(QStringLiteral("Backups")), std::nullopt);
    }

    void TearDown() override {
        // The gate holds on to the store, the device memory and the update controller it was built
        // with, so it goes before them.
        gateWidget.reset();
        settle();
    }

    AuthGate& gate() {
        // Built on demand, which gives a test time to arrange the state the gate reads at its
        // start. After gateWidget is reset, the next lookup builds a new gate from the state of
        // that moment.
        if (!gateWidget) {
            gateWidget = std::make_unique<AuthGate>(*store, *devices, *updates);
            ScreenDriver::showActive(*gateWidget, 900, 760);
        }
        return *gateWidget;
    }

    static void settle() { ScreenDriver::settle(); }
    template <class T>
    T* find(const QString& name, QWidget* within = nullptr) {
        return screen.find<T>(name, within);
    }
    bool has(const QString& name) { return screen.has(name); }
    void type(const QString& name, const QString& text, QWidget* within = nullptr) { screen.type(name, text, within); }
    void click(const QString& name, QWidget* within = nullptr) { screen.click(name, within); }
    QDialog* dialog(const QString& name) { return screen.dialog(name); }
    QString dialogError(QDialog* open) { return screen.label(QStringLiteral("dialogError"), open); }
    // What the message line shows; empty when there is no line.
    QString message() { return screen.label(QStringLiteral("message")); }
    QString title() { return find<QLabel>(QStringLiteral("title"))->text(); }
    // The colour a text is painted in.
    static QColor shownColour(QLabel& label) {
        // A widget may get its final palette only when it is polished, so reading the colour
        // earlier could give the default one.
        label.ensurePolished();
        return label.palette().color(QPalette::WindowText);
    }
    QString text(const QString& name) { return screen.text(name); }
    bool workspaceShown() { return has(QStringLiteral("Workspace")); }
    // The account menu's "Sign out".
    void signOutOfWorkspace() {
        // Triggering the action directly runs the sign-out without opening the menu.
        find<QWidget>(QStringLiteral("Workspace"))->findChild<QAction*>(QStringLiteral("signOut"))->trigger();
    }
    std::string focused() { return screen.focused(); }

    void signInAtGate(const QString& name, const QString& passphrase, bool remember = false) {
        type(QStringLiteral("username"), name);
        type(QStringLiteral("passphrase"), passphrase);
        // The box is only ever ticked here: passing false leaves it as it is and does not untick
        // it.
        if (remember) find<QCheckBox>(QStringLiteral("rememberMe"))->setChecked(true);
        click(QStringLiteral("submit"));
    }

    // Remembers this workstation for the user as a PIN set after a passphrase sign-in would, and signs out.
    QString rememberAs(const QString& name, const QString& passphrase, const QString& pin) {
        // Works on the store and the device file alone, so no gate is built. A token can only be
        // asked for while its user is signed in, hence the sign-in before and the sign-out after.
        // The user remembered last comes first in the file.
        store->signOut();
        EXPECT_TRUE(store->signIn(name, passphrase));
        const QString token = store->rememberDevice(pin);
        devices->remember(*store->username(), token);
        store->signOut();
        return token;
    }

    QStringList rememberedNames() {
        QStringList names;
        for (const RememberedSignIn& entry : devices->read()) names << entry.username;
        return names;
    }
    // Tab to the dialog's main button and Shift+Tab back to its first field, as a user going round the form
    // would; the keys then stay in that field.
    void tabToConfirmAndBack(QDialog* open) {
        auto* confirm = find<QPushButton>(QStringLiteral("confirm"), open);
        auto* first = open->findChildren<TextField*>().first();
        // One counter limits both directions: at most 10 presses forward, then back until the
        // total reaches 20. If the button takes 3 presses, 17 remain for the way back. A control
        // that cannot be reached therefore ends in a failed check and not in an endless loop.
        int steps = 0;
        while (QApplication::focusWidget() != confirm && steps++ < 10)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(QApplication::focusWidget(), confirm);
        while (QApplication::focusWidget() != first && steps++ < 20)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), first);
    }

    // Tab from the focused control round the form, in order, until the keys are back where they started.
    std::vector<std::string> tabOrder(int steps) {
        std::vector<std::string> order;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            // All chips share one object name, so their text is added to tell them apart, as in
            // "chip alice".
            order.push_back(now->objectName() == QStringLiteral("rememberedChip")
                                ? "chip " + static_cast<QPushButton*>(now)->text().toStdString()
                                : now->objectName().toStdString());
        }
        return order;
    }

    QStringList chipNames() {
        // A search through the children would also find a chip still waiting for its deferred
        // deletion, so pending work is settled first.
        settle();
        QStringList names;
        for (QPushButton* chip : gate().findChildren<QPushButton*>(QStringLiteral("rememberedChip")))
            names << chip->text();
        return names;
    }

    std::unique_ptr<DeviceMemory> devices;
    std::unique_ptr<UpdateController> updates;
    // Out of the festive season, so the gate shows its plain logo whatever today's date is.
    TestClock clock{QStringLiteral("2026-06-15T08:00:00Z")};
    // Declared after the objects it refers to, so it is destroyed before them even without the
    // reset in TearDown.
    std::unique_ptr<AuthGate> gateWidget;
    // The driver asks for its root at each use, so a lookup through it can itself create the gate.
    ScreenDriver screen{[this] { return &gate(); }};
};

TEST_F(AuthGateTest, FirstAdministratorFormCreatesTheAdministratorAndOpensTheWorkspace) {
    // Entries left in the file cannot be live without accounts; the form shows all the same.
    devices->remember(QStringLiteral("ghost"), QStringLiteral("stale-token"));

    EXPECT_EQ(title(), QStringLiteral("Create the local administrator"));
    EXPECT_FALSE(has(QStringLiteral("rememberMe")));
    EXPECT_FALSE(has(QStringLiteral("forgotPassphrase")));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("submit"))->text(), QStringLiteral("Create administrator"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("footnote"))->text(),
              QString::fromUtf8(platform::wording::dataLockedToAccount()));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("passphrase"))->echoMode(), QLineEdit::Password);
    // Starting the gate has also removed the entry from the file, not merely ignored it.
    EXPECT_TRUE(rememberedNames().isEmpty());

    // "admin" is within the username range, so the five-character passphrase is what gets refused.
    // The entry stays in its field, whereas the successful sign-in below clears it.
    signInAtGate(QStringLiteral("admin"), QStringLiteral("short"));
    EXPECT_EQ(message(), QStringLiteral("Use a 3–60 character username and a passphrase of at least 12 characters."));
    EXPECT_EQ(text(QStringLiteral("passphrase")), QStringLiteral("short"));
    EXPECT_FALSE(store->signedIn());

    // Enter in the passphrase field submits.
    type(QStringLiteral("passphrase"), adminPassphrase());
    QTest::keyClick(find<QLineEdit>(QStringLiteral("passphrase")), Qt::Key_Return);
    EXPECT_TRUE(workspaceShown());
    EXPECT_EQ(store->username(), QStringLiteral("admin"));
    EXPECT_EQ(store->role(), QStringLiteral("Administrator"));
    EXPECT_EQ(text(QStringLiteral("passphrase")), QString());
}

TEST_F(AuthGateTest, WrongPassphraseKeepsBothFieldsAndTheRightOneOpensTheWorkspace) {
    setUpStaff();
    // Setting up the staff leaves the administrator signed in, and the gate has to start without a
    // user.
    store->signOut();

    EXPECT_EQ(title(), QStringLiteral("Sign in to Quillbrook"));
    EXPECT_FALSE(has(QStringLiteral("unlockWithPin")));
    signInAtGate(QStringLiteral("alice"), QStringLiteral("not the passphrase"));
    EXPECT_EQ(message(),
              QStringLiteral("Sign in failed. Check your details or wait 15 minutes after five failed attempts."));
    EXPECT_EQ(shownColour(*find<QLabel>(QStringLiteral("message"))), theme().error);
    EXPECT_EQ(text(QStringLiteral("username")), QStringLiteral("alice"));
    EXPECT_EQ(text(QStringLiteral("passphrase")), QStringLiteral("not the passphrase"));
    EXPECT_FALSE(workspaceShown());

    signInAtGate(QStringLiteral("alice"), testPassphrase());
    EXPECT_TRUE(workspaceShown());
    EXPECT_EQ(store->username(), QStringLiteral("alice"));
    // message() is also empty when the line is merely hidden. Reading the label itself proves that
    // the old error text is gone.
    EXPECT_EQ(find<QLabel>(QStringLiteral("message"))->text(), QString());

    // The workspace signs out itself and the gate shows its form again, without a message line.
    signOutOfWorkspace();
    EXPECT_FALSE(store->signedIn());
    EXPECT_FALSE(workspaceShown());
    EXPECT_EQ(title(), QStringLiteral("Sign in to Quillbrook"));
    EXPECT_EQ(message(), QString());
}

TEST_F(AuthGateTest, TemporaryPassphraseMustBeReplacedBeforeTheWorkspaceOpens) {
    setUpStaff();
    const QString temporary = QStringLiteral("temporary pass 9");
    // A passphrase set by someone else is temporary: it opens a session, but the user must replace
    // it before getting any further.
    store->resetLocalUserPassword(alice, temporary);
    store->signOut();

    signInAtGate(QStringLiteral("alice"), temporary);
    QDialog* change = dialog(QStringLiteral("forcePassphraseChange"));
    EXPECT_EQ(change->windowTitle(), QStringLiteral("Choose your own passphrase"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("newPassphrase"), change)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("repeatPassphrase"), change)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(workspaceShown());

    type(QStringLiteral("newPassphrase"), QStringLiteral("my own passphrase"), change);
    // The repeat differs in its last letter alone, "f" for "e".
    type(QStringLiteral("repeatPassphrase"), QStringLiteral("my own passphrasf"), change);
    click(QStringLiteral("confirm"), change);
    EXPECT_EQ(dialogError(change), QStringLiteral("The passphrases do not match."));

    // These entries match each other, so the refusal can only come from reusing the temporary
    // passphrase.
    type(QStringLiteral("newPassphrase"), temporary, change);
    type(QStringLiteral("repeatPassphrase"), temporary, change);
    click(QStringLiteral("confirm"), change);
    EXPECT_EQ(dialogError(change), QStringLiteral("Choose a passphrase you have not just used."));
    EXPECT_TRUE(change->isVisible());

    click(QStringLiteral("cancel"), change);
    // Cancelling ends the session that the temporary passphrase had opened; otherwise the user
    // would stay signed in behind the form.
    EXPECT_FALSE(store->signedIn());
    EXPECT_FALSE(workspaceShown());
    EXPECT_EQ(message(), QStringLiteral("Choose your own passphrase to finish signing in."));

    // With the tick set, the PIN offer follows a saved change; "Not now" opens the workspace unremembered.
    signInAtGate(QStringLiteral("alice"), temporary, true);
    change = dialog(QStringLiteral("forcePassphraseChange"));
    type(QStringLiteral("newPassphrase"), QStringLiteral("my own passphrase"), change);
    type(QStringLiteral("repeatPassphrase"), QStringLiteral("my own passphrase"), change);
    click(QStringLiteral("confirm"), change);
    // The change is stored before the PIN offer is answered, so declining the offer cannot undo
    // it.
    EXPECT_FALSE(store->mustChangePassword());
    EXPECT_FALSE(workspaceShown());
    click(QStringLiteral("cancel"), dialog(QStringLiteral("offerPin")));
    EXPECT_TRUE(workspaceShown());
    EXPECT_EQ(store->username(), QStringLiteral("alice"));
    EXPECT_TRUE(rememberedNames().isEmpty());
}

TEST_F(AuthGateTest, PinOfferRemembersThisPcAndTheNextSignOutShowsThePinForm) {
    setUpStaff();
    store->signOut();

    signInAtGate(QStringLiteral("admin"), adminPassphrase(), true);
    QDialog* offer = dialog(QStringLiteral("offerPin"));
    for (const QString& name : {QStringLiteral("newPin"), QStringLiteral("repeatPin")}) {
        EXPECT_EQ(find<QLineEdit>(name, offer)->echoMode(), QLineEdit::Password);
        // Eight is the upper end of the 4 to 8 digits that the PIN rule allows.
        EXPECT_EQ(find<QLineEdit>(name, offer)->maxLength(), 8);
    }
    EXPECT_FALSE(workspaceShown());

    struct Case {
        QString pin;
        QString repeat;
        QString shown;
    };
    // The first case is a simple sequence too, yet the mismatch is reported, which fixes the order
    // of the checks. The last case has an allowed length, so its letter is the fault.
    for (const Case& wrong : {
             Case{QStringLiteral("1234"), QStringLiteral("1235"), QStringLiteral("The PINs do not match.")},
             Case{QStringLiteral("1234"), QStringLiteral("1234"),
                  QStringLiteral("Choose a PIN that is not one repeated digit or a simple sequence.")},
             Case{QStringLiteral("12a4"), QStringLiteral("12a4"), QStringLiteral("Use a PIN of 4 to 8 digits.")},
         }) {
        type(QStringLiteral("newPin"), wrong.pin, offer);
        type(QStringLiteral("repeatPin"), wrong.repeat, offer);
        click(QStringLiteral("confirm"), offer);
        EXPECT_EQ(dialogError(offer), wrong.shown) << wrong.pin.toStdString();
        EXPECT_TRUE(offer->isVisible());
    }

    // The same dialog accepts a good PIN after three refusals, so a refusal must leave it usable.
    type(QStringLiteral("newPin"), kAdministratorPin, offer);
    type(QStringLiteral("repeatPin"), kAdministratorPin, offer);
    click(QStringLiteral("confirm"), offer);
    EXPECT_TRUE(workspaceShown());
    EXPECT_EQ(rememberedNames(), QStringList{QStringLiteral("admin")});

    signOutOfWorkspace();
    EXPECT_EQ(title(), QStringLiteral("Welcome back, admin"));
    EXPECT_EQ(message(), QString());
    // With a single remembered user there is nobody to choose between, and the heading already
    // names them.
    EXPECT_TRUE(chipNames().isEmpty());
    type(QStringLiteral("pin"), kAdministratorPin);
    QTest::keyClick(find<QLineEdit>(QStringLiteral("pin")), Qt::Key_Return);
    EXPECT_TRUE(workspaceShown());
    EXPECT_EQ(store->username(), QStringLiteral("admin"));
    // The PIN must not stay in the hidden form, where it would be waiting after the next sign-out.
    EXPECT_EQ(text(QStringLiteral("pin")), QString());
}

TEST_F(AuthGateTest, AClickOutsideClosesThePinOfferAndTheForgottenPassphraseDialogButNotTheForcedChange) {
    setUpStaff();
    const QString temporary = QStringLiteral("temporary pass 9");
    store->resetLocalUserPassword(alice, temporary);
    store->signOut();
    // Through the window, as the platform delivers a click, so that an open popup sees it.
    const auto clickOutside = [this] { QTest::mouseClick(gate().windowHandle(), Qt::LeftButton, {}, QPoint(4, 4)); };

    click(QStringLiteral("forgotPassphrase"));
    clickOutside();
    EXPECT_FALSE(has(QStringLiteral("forgotPassphraseDialog")));
    EXPECT_EQ(message(), QString());

    signInAtGate(QStringLiteral("alice"), temporary, true);
    clickOutside();
    // Finding the dialog after the outside click is the check itself: the forced change is still
    // open and can be completed.
    QDialog* change = dialog(QStringLiteral("forcePassphraseChange"));
    type(QStringLiteral("newPassphrase"), QStringLiteral("my own passphrase"), change);
    type(QStringLiteral("repeatPassphrase"), QStringLiteral("my own passphrase"), change);
    click(QStringLiteral("confirm"), change);
    dialog(QStringLiteral("offerPin"));
    clickOutside();
    // A click outside the offer counts as declining it: the workspace opens and nothing is
    // remembered.
    EXPECT_TRUE(workspaceShown());
    EXPECT_TRUE(rememberedNames().isEmpty());
}

TEST_F(AuthGateTest, FifthWrongPinDropsTheEntryAndFillsTheUsername) {
    setUpStaff();
    rememberAs(QStringLiteral("alice"), testPassphrase(), kAlicePin);
    rememberAs(QStringLiteral("admin"), adminPassphrase(), kAdministratorPin);

    // The form opens for the user remembered last, with one chip per remembered user.
    EXPECT_EQ(title(), QStringLiteral("Welcome back, admin"));
    EXPECT_EQ(chipNames(), (QStringList{QStringLiteral("admin"), QStringLiteral("alice")}));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("pin"))->echoMode(), QLineEdit::Password);

    // An empty PIN is a wrong PIN too.
    for (const QString& wrong : {QString(), QStringLiteral("9999"), QStringLiteral("1111"), QStringLiteral("8642")}) {
        type(QStringLiteral("pin"), wrong);
        click(QStringLiteral("unlock"));
        EXPECT_EQ(message(), QStringLiteral("That PIN is incorrect.")) << wrong.toStdString();
        // The field is emptied after each wrong PIN, so the next attempt does not add to the
        // previous digits.
        EXPECT_EQ(text(QStringLiteral("pin")), QString());
    }
    // The empty entry, 9999, 1111 and 8642 were attempts one to four, so this is the fifth. It
    // drops the user's entry and switches to the passphrase form.
    type(QStringLiteral("pin"), QStringLiteral("0246"));
    click(QStringLiteral("unlock"));
    EXPECT_EQ(message(),
              QStringLiteral("Too many wrong PINs. Sign in with your passphrase; you can set a new PIN afterwards."));
    EXPECT_EQ(title(), QStringLiteral("Sign in to Quillbrook"));
    EXPECT_EQ(text(QStringLiteral("username")), QStringLiteral("admin"));
    EXPECT_FALSE(store->signedIn());
    // Only the entry of the user whose PIN was being tried goes; the other user can still unlock.
    EXPECT_EQ(rememberedNames(), QStringList{QStringLiteral("alice")});

    click(QStringLiteral("unlockWithPin"));
    EXPECT_EQ(title(), QStringLiteral("Welcome back, alice"));
    // One entry is left, so the chips disappear together with the choice.
    EXPECT_TRUE(chipNames().isEmpty());
    EXPECT_EQ(message(), QString());
}

TEST_F(AuthGateTest, ChoosingAChipUnlocksThatUserAndMovesThemToTheFront) {
    setUpStaff();
    rememberAs(QStringLiteral("alice"), testPassphrase(), kAlicePin);
    rememberAs(QStringLiteral("admin"), adminPassphrase(), kAdministratorPin);

    // A wrong PIN leaves a message on the form, which lets the test see that choosing another user
    // clears it.
    type(QStringLiteral("pin"), QStringLiteral("9999"));
    click(QStringLiteral("unlock"));
    ASSERT_EQ(message(), QStringLiteral("That PIN is incorrect."));
    for (QPushButton* chip : gate().findChildren<QPushButton*>(QStringLiteral("rememberedChip")))
        if (chip->text() == QStringLiteral("alice")) QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(title(), QStringLiteral("Welcome back, alice"));
    EXPECT_EQ(message(), QString());
    // Exactly the chosen chip is checked; the one selected before must have been released.
    for (QPushButton* chip : gate().findChildren<QPushButton*>(QStringLiteral("rememberedChip")))
        EXPECT_EQ(chip->isChecked(), chip->text() == QStringLiteral("alice"));

    type(QStringLiteral("pin"), kAlicePin);
    click(QStringLiteral("unlock"));
    EXPECT_TRUE(workspaceShown());
    EXPECT_EQ(store->username(), QStringLiteral("alice"));
    // The file held admin and then alice. The unlock moves alice to the front, so the next
    // sign-out opens the form for her.
    EXPECT_EQ(rememberedNames(), (QStringList{QStringLiteral("alice"), QStringLiteral("admin")}));
}

TEST_F(AuthGateTest, ForgettingThisPcRevokesTheTokenAndUsingThePassphraseKeepsIt) {
    setUpStaff();
    const QString token = rememberAs(QStringLiteral("alice"), testPassphrase(), kAlicePin);

    click(QStringLiteral("usePassphrase"));
    EXPECT_EQ(title(), QStringLiteral("Sign in to Quillbrook"));
    EXPECT_EQ(text(QStringLiteral("username")), QStringLiteral("alice"));
    // Switching to the passphrase form is only a change of view: the token still leads to its user
    // in the store.
    EXPECT_EQ(store->rememberedUsername(token), QStringLiteral("alice"));

    click(QStringLiteral("unlockWithPin"));
    click(QStringLiteral("forgetMe"));
    EXPECT_EQ(title(), QStringLiteral("Sign in to Quillbrook"));
    EXPECT_EQ(text(QStringLiteral("username")), QStringLiteral("alice"));
    EXPECT_FALSE(has(QStringLiteral("unlockWithPin")));
    // Forgetting works on both sides. The store no longer accepts the token, so a copy of it would
    // be useless, and the entry is gone from the file.
    EXPECT_EQ(store->rememberedUsername(token), std::nullopt);
    EXPECT_TRUE(rememberedNames().isEmpty());
}

TEST_F(AuthGateTest, EachFormTakesTheKeysInItsFirstFieldAndTabStaysAmongItsControls) {
    setUpStaff();
    rememberAs(QStringLiteral("alice"), testPassphrase(), kAlicePin);

    EXPECT_EQ(focused(), "pin");
    click(QStringLiteral("usePassphrase"));
    EXPECT_EQ(focused(), "username");
    std::vector<std::string> order;
    // The form has six tab stops. Starting from the username, the sixth press returns to it and
    // the seventh reaches the passphrase again, which proves that the circle closes.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(focused());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"passphrase", "rememberMe", "forgotPassphrase", "submit",
                                               "unlockWithPin", "username", "passphrase"}));

    click(QStringLiteral("unlockWithPin"));
    EXPECT_EQ(focused(), "pin");
    type(QStringLiteral("pin"), kAlicePin);
    click(QStringLiteral("unlock"));
    ASSERT_TRUE(workspaceShown());
    signOutOfWorkspace();
    // The click on the unlock button had moved the focus, so a returning form has to put it back
    // in the first field.
    EXPECT_EQ(focused(), "pin");
}

TEST_F(AuthGateTest, EnterInAFieldConfirmsEachDialogAfterTheFocusHasBeenOnItsMainButton) {
    setUpStaff();
    const QString temporary = QStringLiteral("temporary pass 9");
    store->resetLocalUserPassword(alice, temporary);
    store->signOut();
    // Types a new secret and its repeat and presses Enter in the repeat.
    const auto enterRepeated = [this](QDialog* open, const QString& entered, const QString& repeated,
                                      const QString& text, const QString& repeat) {
        // The repeat is typed last so that Enter is pressed in a field and not on a button.
        type(entered, text, open);
        type(repeated, repeat, open);
        QTest::keyClick(open->findChild<QLineEdit*>(repeated), Qt::Key_Return);
    };
    const QString passphrase = QStringLiteral("newPassphrase");
    const QString repeatPassphrase = QStringLiteral("repeatPassphrase");

    type(QStringLiteral("username"), QStringLiteral("admin"));
    click(QStringLiteral("forgotPassphrase"));
    QDialog* reset = dialog(QStringLiteral("forgotPassphraseDialog"));
    // Qt can move a dialog's default button along with the focus. Going to the main button and
    // back checks that Enter in a field still confirms afterwards.
    tabToConfirmAndBack(reset);
    type(QStringLiteral("recoveryKey"), KeyVault::recoveryCode(testKey()), reset);
    // The two entries differ only in the case of the last letter, so the comparison must respect
    // case.
    enterRepeated(reset, passphrase, repeatPassphrase, QStringLiteral("a fresh admin phrase"),
                  QStringLiteral("a fresh admin phrasE"));
    EXPECT_EQ(dialogError(reset), QStringLiteral("The passphrases do not match."));
    click(QStringLiteral("cancel"), reset);

    signInAtGate(QStringLiteral("alice"), temporary, true);
    QDialog* change = dialog(QStringLiteral("forcePassphraseChange"));
    tabToConfirmAndBack(change);
    enterRepeated(change, passphrase, repeatPassphrase, QStringLiteral("my own passphrase"),
                  QStringLiteral("my own passphrasf"));
    EXPECT_EQ(dialogError(change), QStringLiteral("The passphrases do not match."));
    enterRepeated(change, passphrase, repeatPassphrase, QStringLiteral("my own passphrase"),
                  QStringLiteral("my own passphrase"));
    // Enter with matching entries completes the change, and the PIN offer follows because the tick
    // was set at sign-in.
    EXPECT_FALSE(store->mustChangePassword());

    QDialog* offer = dialog(QStringLiteral("offerPin"));
    tabToConfirmAndBack(offer);
    enterRepeated(offer, QStringLiteral("newPin"), QStringLiteral("repeatPin"), QStringLiteral("1234"),
                  QStringLiteral("1235"));
    EXPECT_EQ(dialogError(offer), QStringLiteral("The PINs do not match."));
    EXPECT_TRUE(offer->isVisible());
    EXPECT_FALSE(workspaceShown());
}

TEST_F(AuthGateTest, ThePinFormShowsALongNameWholeAndItsChipsComeInTheTabOrderAboveThePin) {
    setUpStaff();
    const QString longName = QStringLiteral("dr.nomvula.thandeka-mokoena.reception.westbranch.practice.26");
    // Sixty characters is the longest username that the gate's own message allows.
    ASSERT_EQ(longName.size(), 60);
    addAccount(*store, longName, role::reception, {practice});
    rememberAs(QStringLiteral("alice"), testPassphrase(), kAlicePin);
    // Remembered last, so the long name gets the heading and the first chip.
    rememberAs(longName, testPassphrase(), kAdministratorPin);

    auto* heading = find<QLabel>(QStringLiteral("title"));
    EXPECT_EQ(heading->text(), QStringLiteral("Welcome back, ") + longName);
    // All of it is drawn: the title has the height its wrapped lines need within the card.
    auto* card = find<QWidget>(QStringLiteral("AuthCard"));
    EXPECT_EQ(card->width(), theme().size.formCardWidth);
    EXPECT_LE(heading->width(), card->width());
    // If the layout gave the label less height than its wrapped text needs at this width, the last
    // lines would be cut off.
    EXPECT_GE(heading->height(), heading->heightForWidth(heading->width()));
    // More than two text lines high, so the name does wrap and the check above is not met by a
    // single line.
    EXPECT_GT(heading->height(), 2 * heading->fontMetrics().height());

    // The long chip is cut at its end within the card and names the whole user in its tooltip.
    for (ChoiceChip* chip : gate().findChildren<ChoiceChip*>(QStringLiteral("rememberedChip"))) {
        EXPECT_EQ(chip->toolTip(), chip->text());
        EXPECT_LE(chip->width(), card->width());
    }

    EXPECT_EQ(focused(), "pin");
    // The chips stand above the PIN field but follow the other controls in the tab order, in the
    // order of the device file. The sixth press closes the circle at the PIN.
    EXPECT_EQ(tabOrder(6), (std::vector<std::string>{"unlock", "usePassphrase", "forgetMe",
                                                     "chip " + longName.toStdString(), "chip alice", "pin"}));
    // Backwards from the PIN, the first stop is the last chip, alice, and Space selects it as a
    // click would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), "rememberedChip");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(title(), QStringLiteral("Welcome back, alice"));
}

TEST_F(AuthGateTest, RevokedTokensAreDroppedWhenTheGateStarts) {
    setUpStaff();
    const QString token = rememberAs(QStringLiteral("alice"), testPassphrase(), kAlicePin);
    // Revokes the token in the store only. The device file still lists alice until the gate starts
    // and compares the two.
    store->forgetDevice(token);

    EXPECT_EQ(title(), QStringLiteral("Sign in to Quillbrook"));
    EXPECT_TRUE(rememberedNames().isEmpty());
}

TEST_F(AuthGateTest, ThousandsOfStaleEntriesAreDroppedWithOneRewrite) {
    setUpStaff();
    const QString token = rememberAs(QStringLiteral("alice"), testPassphrase(), kAlicePin);
    // One live token leads 3000 that the store has never issued, so the gate should keep 1 entry
    // of 3001.
    std::vector<RememberedSignIn> entries{{token, QStringLiteral("alice")}};
    for (int i = 0; i < 3000; ++i)
        entries.push_back({QStringLiteral("revoked-%1").arg(i), QStringLiteral("former-%1").arg(i)});
    // Written through the plain object before the counting one takes its place, so this write is
    // not counted.
    devices->_write(entries);
    auto counting = std::make_unique<CountingDeviceMemory>(devices->path);
    // Moving the unique_ptr changes its owner but not the object's address, so this reference
    // stays valid. The swap has to come before the first lookup, as the gate keeps the device
    // memory it is built with.
    CountingDeviceMemory& file = *counting;
    devices = std::move(counting);

    EXPECT_EQ(title(), QStringLiteral("Welcome back, alice"));
    // The title check above built the gate and triggered the cleanup. One write covers all 3000
    // dropped entries, where a write for each would rewrite the file 3000 times.
    EXPECT_EQ(file.writes, 1);
    const std::vector<RememberedSignIn> kept{{token, QStringLiteral("alice")}};
    EXPECT_EQ(file.read(), kept);
}

TEST_F(AuthGateTest, RecoveryKeyResetsAnAdministratorPassphraseAtTheGate) {
    setUpStaff();
    store->signOut();
    const QString replacement = QStringLiteral("a fresh admin phrase");

    // The spaces around the name must not reach the recovery dialog, which is filled with "admin".
    type(QStringLiteral("username"), QStringLiteral("  admin "));
    type(QStringLiteral("passphrase"), QStringLiteral("forgotten one"));
    click(QStringLiteral("forgotPassphrase"));
    QDialog* reset = dialog(QStringLiteral("forgotPassphraseDialog"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("adminUsername"), reset)->text(), QStringLiteral("admin"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("newPassphrase"), reset)->echoMode(), QLineEdit::Password);

    struct Case {
        QString code;
        QString repeat;
        QString shown;
    };
    // Each case has one fault: first a valid key with a repeat that differs in case, then matching
    // passphrases with a wrong key.
    for (const Case& wrong : {
             Case{KeyVault::recoveryCode(testKey()), QStringLiteral("a fresh admin phrasE"),
                  QStringLiteral("The passphrases do not match.")},
             Case{QStringLiteral("0000-1111"), replacement,
                  QStringLiteral("That recovery key does not match this practice database.")},
         }) {
        type(QStringLiteral("recoveryKey"), wrong.code, reset);
        type(QStringLiteral("newPassphrase"), replacement, reset);
        type(QStringLiteral("repeatPassphrase"), wrong.repeat, reset);
        click(QStringLiteral("confirm"), reset);
        EXPECT_EQ(dialogError(reset), wrong.shown);
        EXPECT_TRUE(reset->isVisible());
    }

    // The new passphrase is not typed again, so a refusal must have left it in its field. The
    // lower-case key shows that the case of a recovery key does not matter.
    type(QStringLiteral("recoveryKey"), KeyVault::recoveryCode(testKey()).toLower(), reset);
    type(QStringLiteral("repeatPassphrase"), replacement, reset);
    click(QStringLiteral("confirm"), reset);
    EXPECT_EQ(message(), QStringLiteral("Passphrase reset. Sign in with the new one."));
    EXPECT_EQ(shownColour(*find<QLabel>(QStringLiteral("message"))), theme().primary);
    // The forgotten passphrase typed before the reset is cleared, so it cannot be submitted again
    // by mistake.
    EXPECT_EQ(text(QStringLiteral("passphrase")), QString());
    // The recovery key resets the passphrase but opens no session; the user still has to sign in.
    EXPECT_FALSE(store->signedIn());

    signInAtGate(QStringLiteral("admin"), replacement);
    EXPECT_TRUE(workspaceShown());
}

TEST_F(AuthGateTest, FailedDeviceFileWriteAfterAPinRevokesTheTokenAndStillOpensTheWorkspace) {
    setUpStaff();
    store->signOut();
    // A folder standing at device.dat makes every write of it fail.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("device.dat/inside")));

    signInAtGate(QStringLiteral("admin"), adminPassphrase(), true);
    QDialog* offer = dialog(QStringLiteral("offerPin"));
    type(QStringLiteral("newPin"), kAdministratorPin, offer);
    type(QStringLiteral("repeatPin"), kAdministratorPin, offer);
    click(QStringLiteral("confirm"), offer);

    EXPECT_TRUE(workspaceShown());
    EXPECT_EQ(store->username(), QStringLiteral("admin"));
    QLabel* shown = find<QLabel>(QStringLiteral("SnackBar"));
    ASSERT_NE(shown, nullptr);
    // Only the presence of a notice is checked, not its wording. The sign-in itself succeeded, so
    // the failure is told on top of the open workspace.
    EXPECT_FALSE(shown->text().isEmpty());
    // One row in total and none without a revocation time: the token was issued before the file
    // write failed and was then revoked, not deleted. Left live, it would be a token that no
    // device file holds.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM remembered_devices")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM remembered_devices WHERE revoked_at IS NULL")), 0);
}

}  // namespace
}  // namespace qb::test

namespace qb::test {
namespace {

TEST_F(AuthGateTest, TheSeasonalTreeSnowsOnEveryThirdTapAndOnlyInSeason) {
    // Set before the gate is built. The evening of the season's end lies between this date, 6
    // January, and 7 January at the end of the test.
    clock.set(QStringLiteral("2027-01-06T10:00:00Z"));
    auto* tree = find<QAbstractButton>(QStringLiteral("FestiveTree"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->toolTip(), QStringLiteral("Tis the season"));
    // Counts throughout the whole window, since the snowfall need not be a child of the gate
    // itself.
    const auto snowing = [&] { return gate().window()->findChildren<Snowfall*>().size(); };
    for (int tap = 1; tap <= 2; ++tap) QTest::mouseClick(tree, Qt::LeftButton);
    EXPECT_EQ(snowing(), 0);
    QTest::mouseClick(tree, Qt::LeftButton);
    EXPECT_EQ(snowing(), 1);
    // Taps 4 to 6 while the first snowfall still shows start no second one.
    for (int tap = 4; tap <= 6; ++tap) QTest::mouseClick(tree, Qt::LeftButton);
    EXPECT_EQ(snowing(), 1);

    // Dropping the gate makes the next lookup build a new one under the later date, which then
    // shows the plain logo.
    gateWidget.reset();
    clock.set(QStringLiteral("2027-01-07T10:00:00Z"));
    EXPECT_FALSE(has(QStringLiteral("FestiveTree")));
    EXPECT_TRUE(has(QStringLiteral("AppLogo")));
}

}  // namespace
}  // namespace qb::test
