/*
 * Runs the dialogs for cover, membership checks, authorisations and benefit estimates without the
 * coverage screen around them. A dialog gets the window, the store and a callback for its
 * messages; the callback writes into one string, which the tests read as the status line. The
 * tests fill fields by object name, confirm, then compare the message, whether the dialog is still
 * open and what the store now holds. After a refusal several of them correct a single field and
 * confirm the same dialog again, which shows that this field was the cause and that the other
 * input was kept.
 */
#include "claims/coverage_fixture.h"
#include "claims/screens/add_cover_dialog.h"
#include "claims/screens/authorisation_decision_dialog.h"
#include "claims/screens/coverage_decision_dialog.h"
#include "claims/screens/membership_check_dialog.h"
#include "support/screen_test.h"
#include "ui/theme.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace qb::test {
namespace {

// The coverage dialogs on a bare window standing in for the coverage screen, whose status line they report to.
class CoverageDialogsTest : public CoverageTest {
protected:
    // The theme is set before any widget is built, and the window comes last, once the base
    // fixture is ready. It is shown as the active window because one test types to whatever has
    // the keyboard focus.
    void SetUp() override {
        applyTheme(*qApp);
        CoverageTest::SetUp();
        window = std::make_unique<QWidget>();
        ScreenDriver::showActive(*window, 1280, 720);
    }
    void TearDown() override {
        // Deleting the window also deletes the dialogs, which are its children. This happens here,
        // while the store they were given still exists.
        window.reset();
        ScreenDriver::settle();
    }

    // Each message overwrites the one before, so status holds the latest. The callback captures
    // this and stays valid because the window and its dialogs go before the fixture does.
    StatusSink statusLine() {
        return [this](const QString& text) { status = text; };
    }
    // Types into each named field of the dialog.
    void fill(QDialog* dialog, const std::vector<std::pair<const char*, QString>>& values) {
        for (const auto& [name, text] : values) screen.type(QLatin1String(name), text, dialog);
    }
    // Reads the title label drawn inside the dialog, not the window title.
    QString caption(QDialog* dialog) { return dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(); }
    bool isOpen(const char* name) {
        // Pending events run first, so a dialog that is just closing is not taken for an open one.
        // A dialog that is gone and one that is merely hidden both count as closed.
        ScreenDriver::settle();
        auto* dialog = window->findChild<QDialog*>(QLatin1String(name));
        return dialog && dialog->isVisible();
    }

    std::unique_ptr<QWidget> window;
    // The driver asks for the window at each use, so it can be built with the fixture, when window
    // is still null and SetUp() has not run.
    ScreenDriver screen{[this] { return window.get(); }};
    QString status;
};

// Uses the file without cover, so the new period has no other to overlap.
TEST_F(CoverageDialogsTest, AddCoverSavesAnOpenPeriodAndStaysOpenOnARefusal) {
    (new AddCoverDialog(*window, *store, practice, otherFile, statusLine()))->open();
    // The dialog was created with new and belongs to the window, so the test finds it by name and
    // never deletes it.
    QDialog* dialog = screen.dialog(QStringLiteral("addCoverDialog"));
    EXPECT_EQ(caption(dialog), "Add medical scheme cover");
    // Keys typed at once go to the first field.
    screen.typeHere(QStringLiteral("Bright"));
    EXPECT_EQ(screen.text(QStringLiteral("scheme"), dialog), "Bright");
    // The fixture's today is 2026-03-02. The start is filled in with it, while the end stays empty
    // because a period may be open.
    EXPECT_EQ(screen.text(QStringLiteral("validFrom")), "2026-03-02");
    EXPECT_EQ(screen.text(QStringLiteral("validTo")), "");
    EXPECT_EQ(screen.find<QLineEdit>(QStringLiteral("validTo"))->placeholderText(), "YYYY-MM-DD");
    // The one fault is the month written as 2026-2-01. The blank end date is fine: after the start
    // alone is corrected below, the same input is saved.
    fill(dialog, {{"scheme", "Bright Cover"},
                  {"plan", "Core"},
                  {"memberNumber", "0012"},
                  {"dependantCode", "00"},
                  {"validFrom", "2026-2-01"},
                  {"validTo", "  "},
                  {"verificationReference", "VR-9"},
                  {"verificationSource", "Member card"}});
    screen.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status, "Check scheme, plan, member number, dependant code and coverage dates.");
    // The message shows in the dialog as well as on the status line.
    EXPECT_EQ(screen.refusal(dialog), status);
    ScreenDriver::snapshot(*window, QStringLiteral("add-cover-refusal"));
    EXPECT_EQ(screen.text(QStringLiteral("memberNumber")), "0012");

    screen.type(QStringLiteral("validFrom"), QStringLiteral("2026-02-01"), dialog);
    screen.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status, "Coverage period saved.");
    EXPECT_FALSE(isOpen("addCoverDialog"));
    const Row saved = coverage().memberships(practice, otherFile).at(0);
    // The member number is kept as text; as a number 0012 would lose its zeros.
    EXPECT_EQ(saved.text("member_number"), "0012");
    // An end date of two blanks is stored as NULL, which means an open period.
    EXPECT_TRUE(saved.isNull("valid_to"));
}

// Follows one check from a day without cover, through loading the stored cover, to a result that
// differs from it.
TEST_F(CoverageDialogsTest, ManualCheckLoadsTheCoverOfTheTypedDayAndSavesTheResult) {
    ASSERT_NE(MembershipCheckDialog::open(*window, *store, practice, file, statusLine()), nullptr);
    QDialog* dialog = screen.dialog(QStringLiteral("membershipCheckDialog"));
    EXPECT_EQ(caption(dialog), "Record manual scheme membership check");
    EXPECT_EQ(screen.text(QStringLiteral("serviceDate")), "2026-03-02");
    // The stored membership covers 2024 and the dialog starts on 2026-03-02, so nothing is found
    // and the returned fields stay empty.
    EXPECT_EQ(screen.label(QStringLiteral("storedMembership"), dialog),
              "No stored cover is effective for this service date. Add the correct effective period first.");
    EXPECT_EQ(screen.text(QStringLiteral("schemeReturned")), "");
    EXPECT_EQ(screen.find<QToolButton>(QStringLiteral("loadMembership"))->toolTip(),
              "Load effective membership for this date");

    // 2024-05-15 lies inside the stored period. The member number is typed beforehand to show that
    // loading replaces it with 00123.
    fill(dialog, {{"serviceDate", "2024-05-15"}, {"memberNumberReturned", "typed before loading"}});
    screen.click(QStringLiteral("loadMembership"), dialog);
    EXPECT_EQ(screen.label(QStringLiteral("storedMembership"), dialog),
              "Stored for this date: Acme Health / Gold · member 00123 · dependant 01");
    EXPECT_EQ(screen.text(QStringLiteral("schemeReturned")), "Acme Health");
    EXPECT_EQ(screen.text(QStringLiteral("memberNumberReturned")), "00123");

    // 123 differs from the stored 00123 because member numbers are compared as text. Evidence is
    // still missing, so the first confirm is refused before any result is recorded.
    fill(dialog, {{"memberNumberReturned", "123"}, {"verificationSource", "Call centre"}, {"reference", "C-1"}});
    screen.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status,
              "Enter the service date, returned scheme/member details, source, reference and evidence for a "
              "manual membership check.");
    EXPECT_TRUE(isOpen("membershipCheckDialog"));
    // The evidence box is a multi-line edit and is sent its keys directly.
    QTest::keyClicks(screen.find<QPlainTextEdit>(QStringLiteral("evidence"), dialog), QStringLiteral("Agent said"));
    screen.click(QStringLiteral("confirm"), dialog);
    // A mismatch is a valid result, not a refusal: the check is saved and the dialog closes.
    EXPECT_EQ(status,
              "Membership mismatch flagged for review; claim validation will remain blocked until a matching "
              "check is recorded.");
    EXPECT_FALSE(isOpen("membershipCheckDialog"));
    const Row check = coverage().membershipChecks(practice, file).at(0);
    EXPECT_EQ(check.text("evidence"), "Agent said");
    // The day stored is the one typed, not the today the dialog opened with.
    EXPECT_EQ(check.text("service_day"), "2024-05-15");
}

TEST_F(CoverageDialogsTest, ManualCheckReportsARefusedReadAndLeavesTheDialogAsItWas) {
    ASSERT_NE(MembershipCheckDialog::open(*window, *store, practice, file, statusLine()), nullptr);
    QDialog* dialog = screen.dialog(QStringLiteral("membershipCheckDialog"));
    fill(dialog, {{"serviceDate", "2024-05-15"}, {"schemeReturned", "As typed"}});
    // The account changes while the dialog is open. Loading must therefore check access at the
    // moment of the click and not rely on the access it had when it opened.
    signInAsClinician();
    const QString refused = QStringLiteral("Your local account does not have access to this action.");
    screen.click(QStringLiteral("loadMembership"), dialog);
    EXPECT_EQ(status, refused);
    // A refused load overwrites nothing.
    EXPECT_EQ(screen.text(QStringLiteral("schemeReturned")), "As typed");
    EXPECT_TRUE(isOpen("membershipCheckDialog"));

    // Cleared so that the same message below can only come from the second attempt.
    status.clear();
    // Opening reads the stored cover first; when that is refused there is no dialog, just a null
    // pointer and the message.
    EXPECT_EQ(MembershipCheckDialog::open(*window, *store, practice, otherFile, statusLine()), nullptr);
    EXPECT_EQ(status, refused);
}

TEST_F(CoverageDialogsTest, AuthorisationModeReadsWholeNumbersBeforeSaving) {
    (new CoverageDecisionDialog(*window, *store, practice, file, CoverageDecisionDialog::Mode::Authorisation,
                                statusLine()))
        ->open();
    QDialog* dialog = screen.dialog(QStringLiteral("coverageDecisionDialog"));
    EXPECT_EQ(caption(dialog), "Record service authorisation");
    // Unlike in the cover dialog, the end date starts as today and not blank.
    EXPECT_EQ(screen.text(QStringLiteral("validTo")), "2026-03-02");
    // All values but approvedUnits are acceptable; 2.5 is not a whole number.
    fill(dialog, {{"serviceDate", "2024-03-10"},
                  {"reference", "AUTH-7"},
                  {"system", "TARIFF"},
                  {"code", "0190"},
                  {"approvedCents", "50000"},
                  {"approvedUnits", "2.5"},
                  {"validFrom", "2024-03-01"},
                  {"validTo", "2024-03-31"},
                  {"source", "Portal"},
                  {"evidence", "Letter"}});
    screen.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status, "Enter a whole number.");
    EXPECT_TRUE(isOpen("coverageDecisionDialog"));
    // The numbers are read before the store is asked to save, so no half-filled row appears.
    EXPECT_EQ(rowsIn("service_authorisations"), 0);

    // Blanks around a number are ignored, and 2 is stored.
    screen.type(QStringLiteral("approvedUnits"), QStringLiteral(" 2 "), dialog);
    screen.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status, "Authorisation recorded; no scheme connection was made.");
    EXPECT_FALSE(isOpen("coverageDecisionDialog"));
    const Row recorded = coverage().serviceAuthorisations(practice, file).at(0);
    EXPECT_EQ(recorded.integer("approved_units"), 2);
    // The provider was left blank, which is allowed; the coverage screen shows such an
    // authorisation as "provider any".
    EXPECT_EQ(recorded.text("provider_registration"), "");
}

TEST_F(CoverageDialogsTest, EstimateModeTakesABlankExpiryAsNone) {
    (new CoverageDecisionDialog(*window, *store, practice, file, CoverageDecisionDialog::Mode::BenefitEstimate,
                                statusLine()))
        ->open();
    QDialog* dialog = screen.dialog(QStringLiteral("coverageDecisionDialog"));
    EXPECT_EQ(caption(dialog), "Record benefit estimate");
    // This mode of the same dialog has its own fields: estimatedCents, units and expiry. An
    // estimate of 0 cents is accepted.
    fill(dialog, {{"serviceDate", "2024-03-10"},
                  {"system", "TARIFF"},
                  {"code", "0190"},
                  {"estimatedCents", "0"},
                  {"units", "1"},
                  {"source", "Benefit line"},
                  {"evidence", "Quoted"},
                  {"expiry", "   "}});
    screen.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status, "Benefit estimate recorded separately from approval and payment.");
    EXPECT_FALSE(isOpen("coverageDecisionDialog"));
    // Three blanks count as no expiry and are stored as NULL, not as an empty text.
    EXPECT_TRUE(coverage().benefitEstimates(practice, file).at(0).isNull("expires_on"));
}

// The status passed in is used as it stands in the title, the button and the final message, and is
// the value stored.
TEST_F(CoverageDialogsTest, DecisionDialogNamesItsStatusAndStaysOpenUntilTheDecisionStands) {
    const Id authorisation = addAuthorisation();
    (new AuthorisationDecisionDialog(*window, *store, authorisation, QStringLiteral("Cancelled"), statusLine()))
        ->open();
    QDialog* dialog = screen.dialog(QStringLiteral("authorisationDecisionDialog"));
    EXPECT_EQ(caption(dialog), "Confirm authorisation Cancelled");
    EXPECT_EQ(screen.find<QPushButton>(QStringLiteral("confirm"), dialog)->text(), "Record Cancelled");
    // Confirmed without evidence on purpose; the authorisation must not change on the click alone.
    screen.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status, "Record a confirmed cancellation or reversal with evidence.");
    EXPECT_TRUE(isOpen("authorisationDecisionDialog"));

    screen.type(QStringLiteral("evidence"), QStringLiteral("Scheme letter 44"), dialog);
    screen.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status, "Confirmed Cancelled recorded; reserved units released.");
    EXPECT_FALSE(isOpen("authorisationDecisionDialog"));
    // The decision changes the existing authorisation instead of adding a second one.
    EXPECT_EQ(coverage().serviceAuthorisations(practice, file).at(0).text("status"), "Cancelled");
}

TEST_F(CoverageDialogsTest, CancelSavesNothing) {
    (new AddCoverDialog(*window, *store, practice, otherFile, statusLine()))->open();
    QDialog* dialog = screen.dialog(QStringLiteral("addCoverDialog"));
    fill(dialog, {{"scheme", "Bright Cover"}, {"plan", "Core"}});
    screen.click(QStringLiteral("cancel"), dialog);
    EXPECT_FALSE(isOpen("addCoverDialog"));
    // Cancelling reports nothing, so the string is still as empty as at the start.
    EXPECT_EQ(status, "");
    // The one row is the membership that the fixture gives to the other file.
    EXPECT_EQ(rowsIn("memberships"), 1);
}

}  // namespace
}  // namespace qb::test
