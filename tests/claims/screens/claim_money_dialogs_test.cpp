/*
 * Works through the dialogs that record money and dates on a partly approved claim: the assessment
 * of a line, an authorised adjustment and a scheme date. Each test opens a dialog from the card,
 * types into it and confirms, then reads the status line, the stored rows and the card's figures
 * to see that all of them agree. The fixture's rejected R 400.00 is the balance that the
 * assessment and the adjustment draw on.
 */
#include "claims/screens/claims_screen_fixture.h"
#include "ui/text_field.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace qb::test {
namespace {

// An accepted-in-part claim of R 600.00 + R 400.00 shown on the claims screen.
class ClaimMoneyDialogsTest : public ClaimsScreenTest {
protected:
    // The submission has to be begun before it can be resolved, under the same key, and the screen
    // is built last so that it shows the resolved claim.
    void SetUp() override {
        ClaimsScreenTest::SetUp();
        claim = claims().createClaim(addInvoice({{1, 60000}, {1, 40000}}), {tariff(), tariff()});
        claims().beginClaimSubmission(claim, QStringLiteral("Switch · 1"), std::nullopt);
        claims().resolveClaimSubmission(claim, QStringLiteral("Switch · 1"), QStringLiteral("PAY-1"),
                                        {{.decision = QStringLiteral("Approved"), .approvedCents = 60000},
                                         {.decision = QStringLiteral("Rejected")}});
        showScreen();
    }
    // The figures are labels with one shared object name, so they are told apart by their text and
    // their order.
    QStringList figures() {
        QStringList shown;
        for (QLabel* l : screen->findChildren<QLabel*>(QStringLiteral("claimFigure"))) shown << l->text();
        return shown;
    }
    // Rows count from zero, so row 1 is the rejected line. Both lines are expected to offer an
    // action, the fully approved one too, which sets them apart from lines still pending.
    QDialog* assessRejectedLine() {
        for (int line : {0, 1}) EXPECT_TRUE(cardEntry(QStringLiteral("claimLines"), line).takesActions);
        clickCardAction(QStringLiteral("claimLines"), 1);
        return driver.dialog(QStringLiteral("assessmentDialog"));
    }
    Id claim = 0;
};

TEST_F(ClaimMoneyDialogsTest, TheCardShowsTheSixFiguresAndOffersTheMoneyActions) {
    // The approved R600.00 is awaited from the scheme and the rejected R400.00 is under review;
    // together they make up the outstanding R1000.00.
    EXPECT_EQ(figures(), QStringList({"Outstanding R1000.00", "Scheme pending R600.00", "Patient due R0.00",
                                      "Under review R400.00", "Adjusted R0.00", "Paid to member R0.00"}));
    EXPECT_TRUE(driver.has(QStringLiteral("recordAdjustment")));
    EXPECT_TRUE(driver.has(QStringLiteral("recordTimeline")));
}

TEST_F(ClaimMoneyDialogsTest, AnAssessmentOpensOnTheLatestAmountsWithEmptyEvidence) {
    QDialog* dialog = assessRejectedLine();
    EXPECT_EQ(driver.label(QStringLiteral("unapprovedBalance"), dialog), "Unapproved balance: R400.00");
    EXPECT_EQ(driver.text(QStringLiteral("patientDue"), dialog), "0.00");
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("historyNote")), nullptr);
    // An amount with a currency letter is refused in the dialog's own message. The dialog stays
    // open, so the same pointer serves for the corrected values.
    driver.type(QStringLiteral("patientDue"), QStringLiteral("R300"), dialog);
    driver.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(driver.label(QStringLiteral("dialogMessage"), dialog), "Enter a valid amount.");
    // Half a cent is rounded up: 300.005 is stored as 30001 cents. With the disputed 9999 that
    // makes 40000, exactly the unapproved balance, so the two together may reach the limit.
    driver.type(QStringLiteral("patientDue"), QStringLiteral("300.005"), dialog);
    driver.type(QStringLiteral("disputed"), QStringLiteral("99.99"), dialog);
    driver.type(QStringLiteral("evidence"), QStringLiteral("Scheme letter"), dialog);
    EXPECT_EQ(driver.label(QStringLiteral("evidenceCount"), dialog), "13/500");
    driver.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Claim responsibility assessment saved locally.");
    const Row saved = *store->database.one("SELECT * FROM claim_line_assessments");
    EXPECT_EQ(saved.integer("patient_due_cents"), 30001);
    EXPECT_EQ(saved.integer("disputed_cents"), 9999);
    EXPECT_TRUE(figures().contains("Patient due R300.01"));

    // A second assessment starts from the amounts saved last, but its evidence has to be entered
    // anew.
    dialog = assessRejectedLine();
    EXPECT_EQ(driver.text(QStringLiteral("patientDue"), dialog), "300.01");
    EXPECT_EQ(driver.text(QStringLiteral("disputed"), dialog), "99.99");
    EXPECT_EQ(driver.text(QStringLiteral("evidence"), dialog), "");
    EXPECT_EQ(driver.label(QStringLiteral("historyNote"), dialog),
              "Saving adds a new audit entry; prior assessments remain in history.");
    // The amounts are the ones accepted a moment ago, so the empty evidence is what causes this
    // refusal. It appears in the status line, unlike the unreadable amount above.
    driver.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Enter evidence and amounts within the unapproved claim balance.");
}

TEST_F(ClaimMoneyDialogsTest, AnAdjustmentIsKeyedByClaimAndSchemeReference) {
    QDialog* dialog = openFromCard(QStringLiteral("recordAdjustment"), QStringLiteral("adjustmentDialog"));
    EXPECT_EQ(driver.text(QStringLiteral("amount"), dialog), "0.00");
    // Confirmed with nothing typed: the amount of 0.00 it opens with does not count as an
    // authorised amount.
    driver.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Enter the authorised amount, scheme reference and evidence.");
    dialog = openFromCard(QStringLiteral("recordAdjustment"), QStringLiteral("adjustmentDialog"));
    driver.type(QStringLiteral("amount"), QStringLiteral("400"), dialog);
    driver.type(QStringLiteral("schemeReference"), QStringLiteral(" AUTH-9 "), dialog);
    driver.type(QStringLiteral("evidence"), QStringLiteral("Authorisation letter"), dialog);
    driver.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Authorised claim adjustment recorded in the local receivables journal.");
    // The reference is trimmed before it goes into the key, so " AUTH-9 " on claim 7 gives
    // claim-adjustment:7:AUTH-9.
    EXPECT_EQ(store->database.scalar("SELECT operation_key FROM claim_adjustments").text(),
              QStringLiteral("claim-adjustment:%1:AUTH-9").arg(claim));
    // The adjustment takes up the whole R400.00 that was under review.
    EXPECT_TRUE(figures().contains("Adjusted R400.00"));
    EXPECT_FALSE(driver.has(QStringLiteral("recordAdjustment")));  // nothing left under review
}

TEST_F(ClaimMoneyDialogsTest, ASchemeDateIsRecordedOnTheDayTyped) {
    QDialog* dialog = openFromCard(QStringLiteral("recordTimeline"), QStringLiteral("timelineDialog"));
    EXPECT_EQ(driver.text(QStringLiteral("eventDay"), dialog), "2026-03-02");
    // In a list that cannot be edited, setCurrentText selects the item with exactly this text and
    // changes nothing when there is none.
    dialog->findChild<QComboBox*>(QStringLiteral("eventKind"))->setCurrentText(QStringLiteral("Settled"));
    driver.type(QStringLiteral("evidence"), QStringLiteral("Remittance advice"), dialog);
    driver.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(),
              "Settled event recorded. Deadline clocks updated; review displayed dates against the "
              "relevant scheme rules.");
    // The day was left as the dialog filled it in, so the event falls on the current day.
    EXPECT_EQ(cardEntry(QStringLiteral("claimEvents")).title, "Settled · 2026-03-02");
    dialog = openFromCard(QStringLiteral("recordTimeline"), QStringLiteral("timelineDialog"));
    dialog->findChild<QComboBox*>(QStringLiteral("eventKind"))->setCurrentText(QStringLiteral("Resubmitted"));
    driver.type(QStringLiteral("evidence"), QStringLiteral("Courier"), dialog);
    driver.click(QStringLiteral("confirm"), dialog);
    // The claim has a settled event but no return for correction, and a resubmission needs that
    // return first.
    EXPECT_EQ(status(), "Record the return-for-correction before resubmission.");
}

}  // namespace
}  // namespace qb::test
