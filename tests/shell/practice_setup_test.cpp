/*
 * Works the practice setup screen through its buttons and dialogs and compares what it shows with
 * what the store holds. A confirmed dialog saves, closes and leaves a sentence in the status line,
 * while a refused one stays open with its entries and leaves the stored data unchanged. Most tests
 * first add a branch through the dialog, because rooms, hours and practitioners belong to one, and
 * then look inside that branch's card. The settings tests open the finance dialog anew for each
 * case and check the saved row in whole cents and basis points.
 */
#include "shell/practice_setup.h"
#include "billing/billing_fixture.h"
#include "support/screen_test.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <memory>

namespace qb::test {
namespace {

// Shared by the parser test and the dialog test, which holds both to the same sentence.
const QString kHoursRefused = QStringLiteral("Enter hours as HH:mm, or leave both fields blank for closed.");

// The setup screen of the practice, opened by its administrator.
class PracticeSetupTest : public BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        // Built after the base fixture, which supplies the store and the practice.
        setup = std::make_unique<PracticeSetup>(*store, practice);
        ScreenDriver::showActive(*setup, 1200, 800);
    }
    void TearDown() override {
        // The screen goes while the store it was built on is still there, and the remaining events
        // are handled with no screen left.
        setup.reset();
        ScreenDriver::settle();
    }

    QString status() { return screen.label(QStringLiteral("setupStatus")); }
    QDialog* dialog(const QString& name) { return screen.dialog(name); }
    // Returns the id found by name, as the dialog does not hand it back; names must therefore
    // differ within a test. The id leads to the branch's card.
    Id addBranchThroughDialog(const QString& name) {
        screen.click(QStringLiteral("addBranch"));
        QDialog* open = dialog(QStringLiteral("AddBranchDialog"));
        // The search is limited to the dialog because a card's label is called branchName as well.
        screen.type(QStringLiteral("branchName"), name, open);
        screen.type(QStringLiteral("branchAddress"), QStringLiteral("12 Long Street, Cape Town"), open);
        screen.type(QStringLiteral("branchPhone"), QStringLiteral("021 555 0100"), open);
        screen.click(QStringLiteral("confirm"), open);
        return store->database.scalar(QStringLiteral("SELECT id FROM branches WHERE name=?"), {name}).integer();
    }
    // Looked up by id at each use, so a test does not hold on to a card across a save that may
    // rebuild it.
    QWidget* card(Id branch) { return screen.find<QWidget>(QStringLiteral("branch-%1").arg(branch)); }
    QStringList labels(QWidget* within, const QString& name) {
        // Handles pending events first, so the texts are those after the last change.
        ScreenDriver::settle();
        QStringList texts;
        for (QLabel* label : within->findChildren<QLabel*>(name)) texts << label->text();
        return texts;
    }
    // Replaces the pointer in settings at each opening; the one from a closed dialog must not be
    // used again.
    void openSettings() {
        screen.click(QStringLiteral("financeSettings"));
        settings = dialog(QStringLiteral("FinanceSettingsDialog"));
    }
    // Read from the store, so a test sees what was saved and not what the screen shows.
    Row stored() { return billing().practiceFinanceSettings(practice); }

    std::unique_ptr<PracticeSetup> setup;
    QDialog* settings = nullptr;
    // The screen is fetched at each use, since setup is still null when this member is
    // initialised.
    ScreenDriver screen{[this] { return setup.get(); }};
};

TEST_F(PracticeSetupTest, WithoutBranchesOnlyTheFirstBranchCanBeAdded) {
    EXPECT_EQ(screen.label(QStringLiteral("EmptyNote")),
              QStringLiteral("Add the first branch to configure appointment resources."));
    EXPECT_TRUE(status().isEmpty());
    // The button can be clicked without a branch, but it answers with a sentence and opens no
    // dialog.
    screen.click(QStringLiteral("addPractitioner"));
    EXPECT_EQ(status(), QStringLiteral("Add a branch before configuring practitioners."));
    EXPECT_FALSE(screen.has(QStringLiteral("PractitionerDialog")));
}

TEST_F(PracticeSetupTest, ANewBranchOpensOnWeekdaysAndItsCardShowsWhereItIs) {
    const Id branch = addBranchThroughDialog(QStringLiteral("Gardens"));
    EXPECT_EQ(status(), QStringLiteral("Branch added with weekday hours 08:00–17:00."));
    EXPECT_FALSE(screen.has(QStringLiteral("AddBranchDialog")));
    EXPECT_EQ(screen.label(QStringLiteral("branchName"), card(branch)), QStringLiteral("Gardens"));
    EXPECT_EQ(screen.label(QStringLiteral("branchWhere"), card(branch)),
              QStringLiteral("12 Long Street, Cape Town · 021 555 0100"));
    EXPECT_EQ(labels(card(branch), QStringLiteral("hoursLine")),
              (QStringList{"Monday  08:00–17:00", "Tuesday  08:00–17:00", "Wednesday  08:00–17:00",
                           "Thursday  08:00–17:00", "Friday  08:00–17:00", "Saturday  Closed", "Sunday  Closed"}));

    screen.click(QStringLiteral("addRoom"), card(branch));
    screen.type(QStringLiteral("roomName"), QStringLiteral("Consulting 1"), dialog(QStringLiteral("AddRoomDialog")));
    screen.click(QStringLiteral("confirm"), dialog(QStringLiteral("AddRoomDialog")));
    EXPECT_EQ(status(), QStringLiteral("Room added to branch."));
    EXPECT_EQ(labels(card(branch), QStringLiteral("room")), QStringList{"Consulting 1"});
}

TEST_F(PracticeSetupTest, ARefusedAdditionKeepsTheDialogAndItsEntries) {
    addBranchThroughDialog(QStringLiteral("Gardens"));
    // Counted after the first branch is in, so an unchanged number shows that the second was not
    // saved.
    const std::int64_t branches = rowCount(QStringLiteral("branches"));
    screen.click(QStringLiteral("addBranch"));
    QDialog* open = dialog(QStringLiteral("AddBranchDialog"));
    screen.type(QStringLiteral("branchName"), QStringLiteral("gardens"), open);
    screen.click(QStringLiteral("confirm"), open);
    EXPECT_TRUE(open->isVisible());
    // Two empty texts would also be equal, so the status is first shown to hold something.
    EXPECT_FALSE(status().isEmpty());
    EXPECT_EQ(screen.label(QStringLiteral("dialogError"), open), status());
    EXPECT_EQ(screen.text(QStringLiteral("branchName"), open), QStringLiteral("gardens"));
    EXPECT_EQ(rowCount(QStringLiteral("branches")), branches);
    screen.click(QStringLiteral("cancel"), open);
    EXPECT_FALSE(screen.has(QStringLiteral("AddBranchDialog")));
}

TEST_F(PracticeSetupTest, TimesAreReadAsTwoDigitHoursAndMinutes) {
    // Blanks around the time are dropped, and the result is minutes since midnight: 9 x 60 + 30 =
    // 570. The last minute of a day is 23 x 60 + 59 = 1439.
    EXPECT_EQ(PracticeSetup::parseMinute(QStringLiteral(" 09:30 ")), 570);
    EXPECT_EQ(PracticeSetup::parseMinute(QStringLiteral("00:00")), 0);
    EXPECT_EQ(PracticeSetup::parseMinute(QStringLiteral("23:59")), 1439);
    // A blank field is no error: it has no minute and stands for closed.
    EXPECT_EQ(PracticeSetup::parseMinute(QStringLiteral("  ")), std::nullopt);
    // Covers a missing leading zero, a wrong separator, hours and minutes out of range and
    // trailing text. The last entry uses full-width digits, which a Unicode-aware digit test would
    // accept.
    for (const QString typed : {"9:30", "09.30", "24:00", "8:00", "12:60", "09:30am", "０９:３０"})
        EXPECT_EQ(refusal([&] { PracticeSetup::parseMinute(typed); }), kHoursRefused) << typed.toStdString();
}

TEST_F(PracticeSetupTest, TheHoursDialogSavesAWeekOrSaysWhichRuleStoppedIt) {
    const Id branch = addBranchThroughDialog(QStringLiteral("Gardens"));
    screen.click(QStringLiteral("operatingHours"), card(branch));
    QDialog* hours = dialog(QStringLiteral("BranchHoursDialog"));
    EXPECT_EQ(screen.text(QStringLiteral("opens-1"), hours), QStringLiteral("08:00"));
    // Saturday is closed in a new branch, and a closed day shows as blank fields.
    EXPECT_EQ(screen.text(QStringLiteral("closes-6"), hours), QString());

    screen.type(QStringLiteral("opens-2"), QStringLiteral("9:30"), hours);
    screen.click(QStringLiteral("confirm"), hours);
    EXPECT_EQ(status(), kHoursRefused);
    EXPECT_TRUE(hours->isVisible());

    // The refused text is still in the field. Left there, it would bring up the format message
    // again and hide the rule tested next.
    screen.type(QStringLiteral("opens-2"), QStringLiteral("08:00"), hours);
    // Both fields can be read by themselves, but a day with an opening time and no closing time is
    // refused, with a different sentence.
    screen.type(QStringLiteral("closes-2"), QString(), hours);
    screen.click(QStringLiteral("confirm"), hours);
    EXPECT_EQ(status(), QStringLiteral("Check all seven opening-hour entries and branch."));

    // Both fields blank make Monday closed, which is allowed where a single blank was not.
    screen.type(QStringLiteral("opens-1"), QString(), hours);
    screen.type(QStringLiteral("closes-1"), QString(), hours);
    // The blanks are typed on purpose: the card must show the time without them.
    screen.type(QStringLiteral("opens-2"), QStringLiteral(" 09:30 "), hours);
    screen.type(QStringLiteral("closes-2"), QStringLiteral("13:00"), hours);
    screen.click(QStringLiteral("confirm"), hours);
    EXPECT_EQ(status(), QStringLiteral("Branch hours saved."));
    EXPECT_FALSE(screen.has(QStringLiteral("BranchHoursDialog")));
    const QStringList lines = labels(card(branch), QStringLiteral("hoursLine"));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Monday  Closed"));
    EXPECT_EQ(lines[1], QStringLiteral("Tuesday  09:30–13:00"));
}

TEST_F(PracticeSetupTest, APractitionerIsAddedAndUpdatedFromTheirCardLine) {
    addBranchThroughDialog(QStringLiteral("Gardens"));
    // With two branches the practitioner could land on the wrong card; the dialog is left on its
    // preselected branch, and the tests below look inside that branch's card.
    const Id second = addBranchThroughDialog(QStringLiteral("Bellville"));
    screen.click(QStringLiteral("addPractitioner"));
    QDialog* open = dialog(QStringLiteral("PractitionerDialog"));
    EXPECT_EQ(open->windowTitle(), QStringLiteral("Add practitioner"));
    auto* branchChoice = screen.find<QComboBox>(QStringLiteral("practitionerBranch"), open);
    EXPECT_EQ(branchChoice->currentText(), QStringLiteral("Bellville"));
    // The preset is the day of the test clock, which is what the later update relies on.
    EXPECT_EQ(screen.text(QStringLiteral("effectiveFrom"), open), QStringLiteral("2026-03-02"));
    screen.type(QStringLiteral("practitionerName"), QStringLiteral("Dr Naidoo"), open);
    screen.type(QStringLiteral("discipline"), QStringLiteral("General practice"), open);
    screen.type(QStringLiteral("registrationNumber"), QStringLiteral("MP0123456"), open);
    screen.type(QStringLiteral("pcnsNumber"), QStringLiteral("0141234"), open);
    screen.type(QStringLiteral("groupNumber"), QStringLiteral("G77"), open);
    screen.click(QStringLiteral("confirm"), open);
    EXPECT_EQ(status(),
              QStringLiteral("Practitioner saved. Existing bookings and issued records keep their saved details."));
    EXPECT_EQ(labels(card(second), QStringLiteral("practitionerLine")), QStringList{"Dr Naidoo · General practice"});
    EXPECT_EQ(labels(card(second), QStringLiteral("practitionerNumbers")),
              QStringList{"Reg MP0123456 · PCNS 0141234 · Group G77 · from 2026-03-02"});

    // The update opens with the saved details but proposes the new day, 2026-03-02 plus 3 days.
    clock.advanceDays(3);
    screen.click(QStringLiteral("editPractitioner"), card(second));
    open = dialog(QStringLiteral("PractitionerDialog"));
    EXPECT_EQ(open->windowTitle(), QStringLiteral("Update practitioner details"));
    EXPECT_EQ(screen.text(QStringLiteral("practitionerName"), open), QStringLiteral("Dr Naidoo"));
    EXPECT_EQ(screen.text(QStringLiteral("effectiveFrom"), open), QStringLiteral("2026-03-05"));
    EXPECT_EQ(screen.find<QComboBox>(QStringLiteral("practitionerBranch"), open)->currentText(),
              QStringLiteral("Bellville"));
    screen.click(QStringLiteral("confirm"), open);
    // Confirming adds a second registration from the new day and keeps the first, even though no
    // other detail was changed. The card shows the newer one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM practitioner_registrations")), 2);
    EXPECT_EQ(labels(card(second), QStringLiteral("practitionerNumbers")),
              QStringList{"Reg MP0123456 · PCNS 0141234 · Group G77 · from 2026-03-05"});
}

TEST_F(PracticeSetupTest, SettingsShowTwoDecimalsAndSaveFeesExactly) {
    openSettings();
    // What the dialog offers before anything has been saved. The amounts carry two decimals even
    // at zero.
    EXPECT_EQ(screen.text(QStringLiteral("defaultFee"), settings), QStringLiteral("0.00"));
    EXPECT_EQ(screen.text(QStringLiteral("taxRate"), settings), QStringLiteral("0.00"));
    EXPECT_EQ(screen.text(QStringLiteral("nextInvoiceNumber"), settings), QStringLiteral("1"));
    EXPECT_EQ(screen.text(QStringLiteral("paymentTerms"), settings), QStringLiteral("30"));
    screen.click(QStringLiteral("cancel"), settings);

    struct Case {
        QString fee;
        std::int64_t cents;
    };
    // Without decimals, with two, and with blanks around. The last would expose a detour through
    // floating point: 0.29 x 100 comes out just below 29 and would be cut to 28.
    for (const Case& c : {Case{"650", 65000}, Case{"145.55", 14555}, Case{" 0.29 ", 29}}) {
        openSettings();
        screen.type(QStringLiteral("defaultFee"), c.fee, settings);
        screen.type(QStringLiteral("taxRate"), QStringLiteral("15"), settings);
        screen.find<QCheckBox>(QStringLiteral("taxRegistered"), settings)->setChecked(true);
        screen.click(QStringLiteral("confirm"), settings);
        EXPECT_EQ(status(), QStringLiteral("Practice invoice and bank settings saved.")) << c.fee.toStdString();
        EXPECT_EQ(stored().integer(QStringLiteral("default_fee_cents")), c.cents) << c.fee.toStdString();
        // A basis point is a hundredth of a percent, so 15 percent is stored as 1500.
        EXPECT_EQ(stored().integer(QStringLiteral("tax_rate_basis_points")), 1500);
        EXPECT_EQ(stored().integer(QStringLiteral("tax_registered")), 1);
    }

    // Unchanged, the preset texts read back as the stored values.
    openSettings();
    EXPECT_EQ(screen.text(QStringLiteral("defaultFee"), settings), QStringLiteral("0.29"));
    EXPECT_EQ(screen.text(QStringLiteral("taxRate"), settings), QStringLiteral("15.00"));
    // Counted just before the save, because a confirmation without changes is still recorded as
    // one event.
    const std::int64_t events = rowCount(QStringLiteral("audit_events"));
    screen.click(QStringLiteral("confirm"), settings);
    EXPECT_EQ(status(), QStringLiteral("Practice invoice and bank settings saved."));
    EXPECT_EQ(stored().integer(QStringLiteral("default_fee_cents")), 29);
    EXPECT_EQ(rowCount(QStringLiteral("audit_events")), events + 1);
}

TEST_F(PracticeSetupTest, RefusedSettingsKeepTheDialogAndTheStoredRow) {
    // The invoice is given number 41, so 41 is refused as the next number below and 42 is
    // accepted.
    addInvoice({{.units = 1, .unitCents = 50000}}, 0, 41);
    struct Case {
        QString field, typed, refusal;
    };
    // The first four are texts that cannot be read as the amount, rate or number asked for. The
    // others can be read but break a rule on the value, and the last two share one general
    // sentence although a single field is at fault.
    const std::vector<Case> cases = {
        {"defaultFee", "650.505", "Use no more than two decimal places."},
        {"taxRate", "15.125", "Use no more than two decimal places."},
        {"defaultFee", "R650", "Enter the default fee in rand, for example 650.00."},
        {"nextInvoiceNumber", "forty", "Enter the next invoice number as a whole number."},
        {"nextInvoiceNumber", "41", "Next invoice number must be higher than all issued invoice numbers."},
        {"invoicePrefix", QString(21, u'A'), "Check the invoice sequence, bank details, fee and tax rate."},
        {"taxRate", "100.01", "Check the invoice sequence, bank details, fee and tax rate."},
    };
    const std::int64_t events = rowCount(QStringLiteral("audit_events"));
    for (const Case& c : cases) {
        openSettings();
        // The stored number is 1, which is itself not above 41 and could hide the fault under
        // test. A valid 42 goes in first, and the cases about this field then type over it.
        screen.type(QStringLiteral("nextInvoiceNumber"), QStringLiteral("42"), settings);
        screen.type(c.field, c.typed, settings);
        screen.click(QStringLiteral("confirm"), settings);
        EXPECT_EQ(status(), c.refusal) << c.typed.toStdString();
        EXPECT_TRUE(settings->isVisible());
        // The entry stays exactly as typed, so it can be corrected instead of entered again.
        EXPECT_EQ(screen.text(c.field, settings), c.typed);
        screen.click(QStringLiteral("cancel"), settings);
    }
    EXPECT_EQ(rowCount(QStringLiteral("audit_events")), events);
    // Five of the rounds had a valid 42 in this field when they were refused, so a refusal saves
    // none of the fields, not even the good ones.
    EXPECT_EQ(stored().integer(QStringLiteral("next_invoice_number")), 1);

    openSettings();
    screen.type(QStringLiteral("nextInvoiceNumber"), QStringLiteral("42"), settings);
    screen.click(QStringLiteral("confirm"), settings);
    // The same 42 is saved once no other field is wrong, which shows that it was not the cause of
    // the refusals.
    EXPECT_EQ(stored().integer(QStringLiteral("next_invoice_number")), 42);
}

}  // namespace
}  // namespace qb::test
