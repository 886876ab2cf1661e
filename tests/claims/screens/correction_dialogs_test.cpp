/*
 * Clicks through the correction, reversal and recovery dialogs of a claim card and checks what the
 * card, the status line and the database show afterwards. The tests set up a claim with the
 * fixture's helpers, open a dialog from a card button by its object name, fill its fields and
 * confirm. The status line carries the outcome of a step, while the card shows which steps are
 * open next: a button or entry that appears or vanishes is part of the result. Steps build on each
 * other within a test, so their order matters; a corrected claim, for instance, can be sent only
 * after a pending reversal is answered.
 */
#include "claims/corrections_fixture.h"
#include "claims/screens/claims_screen_fixture.h"
#include "ui/text_field.h"

#include <QCheckBox>
#include <QDialog>

namespace qb::test {
namespace {

class CorrectionDialogsTest : public ClaimOutcomes<ClaimsScreenTest> {
protected:
    // Looked up anew on every call, so the tests keep no card pointer from one step to the next.
    QWidget* card() { return driver.find<QWidget>(QStringLiteral("claimCard")); }
    // Checks that the button exists in the card, not that it is visible or enabled. There must be
    // a card on the screen.
    bool offered(const char* button) { return card()->findChild<QWidget*>(QLatin1String(button)) != nullptr; }
    // The title line of the card's entry of that name; empty when the card has none.
    QString entry(const char* name) {
        // A missing entry gives an empty string instead of a failure, so a test can compare with
        // "" to show that a reversal or recovery is no longer listed.
        QWidget* found = card()->findChild<QWidget*>(QLatin1String(name));
        return found ? driver.label(QStringLiteral("entryTitle"), found) : QString();
    }
    // Opens the dialog from the card's button, fills its fields in order and confirms it.
    void confirmFromCard(const char* button, const char* dialog,
                         const std::vector<std::pair<QString, QString>>& typed) {
        QDialog* open = openFromCard(QLatin1String(button), QLatin1String(dialog));
        // A failed ASSERT leaves this helper but not the test that called it; the test goes on and
        // fails at its next check.
        ASSERT_NE(open, nullptr);
        // The dialog is passed as the scope, so the field names are looked up in it and not on the
        // whole screen.
        for (const auto& [field, text] : typed) driver.type(field, text, open);
        driver.click(QStringLiteral("confirm"), open);
    }
    // Fits a claim with one rejected line, as a single correctedCode field is filled.
    void prepareCorrection(const QString& code) {
        confirmFromCard("prepareCorrection", "prepareCorrectionDialog",
                        {{"correctedCode", code}, {"correctionReason", "Recoded"}});
    }
    // Answers the pending reversal for the scheme. True ticks the box and gives a reference; false
    // leaves both blank, which the screen takes as a rejection. Evidence is typed either way.
    void answerReversal(bool confirmed) {
        QDialog* open = openFromCard(QStringLiteral("resolveReversal"), QStringLiteral("reversalResponseDialog"));
        ASSERT_NE(open, nullptr);
        // The box has to start unticked: the click below toggles it, and a reversal must not count
        // as confirmed by default.
        EXPECT_FALSE(driver.find<QCheckBox>(QStringLiteral("schemeConfirmed"), open)->isChecked());
        if (confirmed) driver.click(QStringLiteral("schemeConfirmed"), open);
        driver.type(QStringLiteral("confirmationReference"), confirmed ? "REV-1" : "", open);
        driver.type(QStringLiteral("reversalEvidence"), QStringLiteral("Scheme letter"), open);
        driver.click(QStringLiteral("confirm"), open);
    }
};

// The claim has one approved and one rejected line. The test goes from cancelling, through two
// refusals, to a first and a second version.
TEST_F(CorrectionDialogsTest, AVersionIsPreparedForTheRejectedLines) {
    const Id claim = partlyApprovedClaim();
    showScreen();
    EXPECT_TRUE(offered("prepareCorrection"));
    EXPECT_FALSE(offered("markCorrectedSubmitted"));
    EXPECT_TRUE(offered("requestReversal"));

    QDialog* dialog = openFromCard(QStringLiteral("prepareCorrection"), QStringLiteral("prepareCorrectionDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Prepare corrected claim version");
    // The dialog has one such field for each rejected line. The count is asserted because
    // fields[0] is read next.
    const auto fields = dialog->findChildren<TextField*>(QStringLiteral("correctedCode"));
    ASSERT_EQ(fields.size(), 1);  // the approved line is carried, not asked for
    EXPECT_EQ(fields[0]->label(), "Rejected line TARIFF:0190 · SYSTEM:CODE");
    EXPECT_EQ(fields[0]->text(), "TARIFF:0190");
    driver.click(QStringLiteral("cancel"), dialog);
    // Opening and cancelling the dialog leaves no version behind.
    EXPECT_EQ(rowsIn("claim_correction_versions"), 0);

    // A refusal keeps the dialog open with what was typed, and shows there and on the status line.
    dialog = openFromCard(QStringLiteral("prepareCorrection"), QStringLiteral("prepareCorrectionDialog"));
    driver.type(QStringLiteral("correctionReason"), QStringLiteral("Recoded"), dialog);
    for (const auto& [typed, refusal] :
         std::vector<std::pair<QString, QString>>{{"TARIFF:0190:1", "Enter SYSTEM:CODE for each rejected line."},
                                                  {"TARIFF:9999",
                                                   "Corrected code TARIFF:9999 is invalid for the "
                                                   "service date."}}) {
        // Typing replaces the earlier text, including the prefilled code. TARIFF:0190:1 has one
        // colon too many for SYSTEM:CODE, while TARIFF:9999 has the right form but is no valid
        // code on the service date.
        driver.type(QStringLiteral("correctedCode"), typed, dialog);
        driver.click(QStringLiteral("confirm"), dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(driver.label(QStringLiteral("dialogMessage"), dialog), refusal);
        EXPECT_EQ(status(), refusal);
        EXPECT_EQ(driver.text(QStringLiteral("correctedCode"), dialog), typed);
        EXPECT_EQ(driver.text(QStringLiteral("correctionReason"), dialog), QStringLiteral("Recoded"));
    }
    EXPECT_EQ(rowsIn("claim_correction_versions"), 0);
    // Blanks around the system and the code are dropped: this is accepted and shows up below as
    // TARIFF:0190.
    driver.type(QStringLiteral("correctedCode"), QStringLiteral(" TARIFF : 0190 "), dialog);
    driver.click(QStringLiteral("confirm"), dialog);
    ScreenDriver::settle();
    EXPECT_FALSE(driver.has(QStringLiteral("prepareCorrectionDialog")));
    EXPECT_EQ(status(), "Correction v1 prepared. Original and approved line snapshots remain preserved.");
    EXPECT_EQ(driver.label(QStringLiteral("correctionTitle"), card()), "Correction v1 · Recoded");
    driver.click(QStringLiteral("correctionToggle"), card());
    const auto lines = card()->findChildren<QWidget*>(QStringLiteral("correctionLine"));
    // Two lines although one code was asked for, because the version carries the approved line
    // along.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(driver.label(QStringLiteral("entryTitle"), lines[1]), "TARIFF:0190 · R100.00");
    // The local variable hides the fixture's lines(), hence this->. Index 1 is the rejected line
    // in both lists.
    EXPECT_EQ(driver.label(QStringLiteral("entryDetail"), lines[1]),
              QStringLiteral("Original claim line #%1").arg(this->lines(claim)[1].integer("id")));
    // Was absent before the first version existed, see the check at the start.
    EXPECT_TRUE(offered("markCorrectedSubmitted"));
    // Preparing again while v1 is still unsent adds v2; it is neither refused nor merged into v1.
    prepareCorrection(QStringLiteral("TARIFF:0190"));
    EXPECT_EQ(status(), "Correction v2 prepared. Original and approved line snapshots remain preserved.");
}

TEST_F(CorrectionDialogsTest, AClaimWithoutRejectedLinesOpensNoDialog) {
    showScreen();
    // Calls the screen directly and not through a card button, so the refusal must come from
    // prepareCorrection() itself.
    screen->prepareCorrection(acceptedClaim());
    EXPECT_EQ(status(), "There are no rejected lines to correct.");
    EXPECT_FALSE(driver.has(QStringLiteral("prepareCorrectionDialog")));
}

// The same submission is tried twice with the same reference. Between the two tries just the
// reversal is answered, so that answer is what frees the claim.
TEST_F(CorrectionDialogsTest, APendingReversalHoldsTheCorrectedResubmissionUntilRejected) {
    partlyApprovedClaim();
    showScreen();
    confirmFromCard("requestReversal", "reversalRequestDialog", {{"reversalReason", "Billed in error"}});
    EXPECT_EQ(status(), "Reversal request is pending. No claim or recovery balance was changed.");
    EXPECT_EQ(entry("pendingReversal"), "Reversal pending · Billed in error");
    // While one reversal is pending, a second cannot be requested from the card.
    EXPECT_FALSE(offered("requestReversal"));

    prepareCorrection(QStringLiteral("TARIFF:0190"));
    confirmFromCard("markCorrectedSubmitted", "markSubmittedDialog", {{"reference", "SW-7"}});
    // A prepared version is not enough while the reversal is open.
    EXPECT_EQ(status(), "Claim is not ready for submission.");
    answerReversal(false);
    EXPECT_EQ(status(), "Scheme rejected the reversal request; original claim decisions remain.");
    EXPECT_EQ(entry("pendingReversal"), "");
    confirmFromCard("markCorrectedSubmitted", "markSubmittedDialog", {{"reference", "SW-7"}});
    EXPECT_EQ(status(), "Claim marked as submitted via Switch. Record the scheme response when it arrives.");
}

TEST_F(CorrectionDialogsTest, AConfirmedReversalIsRecoveredInPartsFromTheCard) {
    // The 10000 cents paid here are the amount the recovery case later sets out to get back.
    remit(acceptedClaim(), 10000);
    showScreen();
    // A reason made of blanks counts as missing.
    confirmFromCard("requestReversal", "reversalRequestDialog", {{"reversalReason", " "}});
    EXPECT_EQ(status(), "Use the original payer reference and a reason; resolve any pending reversal first.");
    confirmFromCard("requestReversal", "reversalRequestDialog", {{"reversalReason", "Billed in error"}});
    answerReversal(true);
    EXPECT_EQ(status(), "Confirmed reversal recorded; settled amounts remain tracked as recoverable.");
    EXPECT_EQ(entry("recoveryCase"), "Settled claim recovery · 0/10000 cents");
    EXPECT_FALSE(offered("requestReversal"));

    QDialog* dialog = openFromCard(QStringLiteral("recordRecovery"), QStringLiteral("recoveryDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Record confirmed claim recovery");
    // The field starts with what is still owed: 10000 - 0 here, and 10000 - 4000 = 6000 when it is
    // opened again below.
    EXPECT_EQ(driver.text(QStringLiteral("recoveredAmount"), dialog), "10000");
    driver.type(QStringLiteral("recoveredAmount"), QStringLiteral("4000"), dialog);
    driver.type(QStringLiteral("recoveryReference"), QStringLiteral("EFT-1"), dialog);
    driver.type(QStringLiteral("recoveryEvidence"), QStringLiteral("Bank statement"), dialog);
    driver.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Recovery recorded separately from the patient account.");
    EXPECT_EQ(entry("recoveryCase"), "Settled claim recovery · 4000/10000 cents");

    // Amounts are whole cents, so 60.00 is refused and not read as 6000.
    confirmFromCard("recordRecovery", "recoveryDialog",
                    {{"recoveredAmount", "60.00"}, {"recoveryReference", "EFT-2"}, {"recoveryEvidence", "Statement"}});
    EXPECT_EQ(status(), "Enter a whole number.");
    dialog = openFromCard(QStringLiteral("recordRecovery"), QStringLiteral("recoveryDialog"));
    ASSERT_NE(dialog, nullptr);
    // Still 6000, so the refused entry was not booked.
    EXPECT_EQ(driver.text(QStringLiteral("recoveredAmount"), dialog), "6000");
    driver.type(QStringLiteral("recoveryReference"), QStringLiteral("EFT-2"), dialog);
    driver.type(QStringLiteral("recoveryEvidence"), QStringLiteral("Bank statement"), dialog);
    driver.click(QStringLiteral("confirm"), dialog);
    // 4000 + 6000 reaches the full 10000, which closes the case and takes its entry off the card.
    // The row itself stays, with its state changed.
    EXPECT_EQ(entry("recoveryCase"), "");
    EXPECT_EQ(store->database.scalar("SELECT state FROM claim_recovery_cases").text(), "Recovered");
}

}  // namespace
}  // namespace qb::test
