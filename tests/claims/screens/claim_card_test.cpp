/*
 * Drives the claim card of the claims screen and checks what it shows and offers as a claim goes
 * from ready to submitted to resolved. State is put into the store first, through the claims
 * service or by direct SQL, and showScreen then builds a new screen from it. The follow-up test
 * instead changes accounts while the screen is up, to check that owners are looked up on the click
 * and checked again on saving.
 */
#include "claims/claim_followups.h"
#include "claims/screens/claims_screen_fixture.h"
#include "store/permissions.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace qb::test {
namespace {

// The helpers search inside the claimCard widget, so a button or label of the same name elsewhere
// on the screen is not picked up. They need a card on show.
class ClaimCardTest : public ClaimsScreenTest {
protected:
    // The card's actions on the claim's submission, money, dates and follow-up, in their order.
    QStringList actions() {
        QStringList shown;
        // The result follows the order of this list, and a button the card lacks is left out.
        // Comparing the whole result therefore also proves which of the five actions are absent.
        const QStringList names{"markSubmitted", "recordAdjustment", "recordResponse", "recordTimeline",
                                "scheduleFollowup"};
        auto* card = driver.find<QWidget>(QStringLiteral("claimCard"));
        for (const QString& name : names)
            if (auto* b = card->findChild<QPushButton*>(name)) shown << b->text();
        return shown;
    }
    // A label that the card does not have gives an empty string.
    QString cardText(const QString& name) {
        auto* card = driver.find<QWidget>(QStringLiteral("claimCard"));
        auto* label = card->findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }
    // The key has to be the one the attempt was begun with, and the decisions stand in the order
    // of the claim's lines. The payer reference is fixed at PAY-1, which the test of the stored
    // instants expects to read back.
    void resolve(Id claim, const QString& key, const std::vector<PayerLineDecision>& decisions) {
        claims().resolveClaimSubmission(claim, key, QStringLiteral("PAY-1"), decisions);
    }
    static PayerLineDecision approve() { return {.decision = QStringLiteral("Approved"), .approvedCents = 10000}; }
    static PayerLineDecision reject() { return {.decision = QStringLiteral("Rejected")}; }
};

TEST_F(ClaimCardTest, TheActionsFollowTheClaimsState) {
    const QString date = QStringLiteral("Record scheme date"), followUp = QStringLiteral("Assign follow-up");
    const Id claim = readyClaim();
    showScreen();
    EXPECT_EQ(actions(), QStringList({"Mark as submitted", "Record authorised adjustment", date, followUp}));
    claims().beginClaimSubmission(claim, QStringLiteral("k1"), std::nullopt);
    showScreen();
    // The whole invoice is still expected from the scheme, so nothing is under review.
    EXPECT_EQ(actions(), QStringList({"Record scheme response", date, followUp}));
    resolve(claim, QStringLiteral("k1"), {approve(), reject()});
    showScreen();
    // The attempt is answered, so recording a response is no longer offered. The rejected second
    // line leaves money that the scheme will not pay, which brings the adjustment back.
    EXPECT_EQ(actions(), QStringList({"Record authorised adjustment", date, followUp}));
    // An Unknown claim still expects its whole invoice; nothing of a reversed one is expected any more.
    for (const auto& [state, shown] : std::vector<std::pair<const char*, QStringList>>{
             {"Unknown", {date, followUp}}, {"Reversed", {"Record authorised adjustment", date, followUp}}}) {
        const Id other = claimRow(QLatin1String(state));
        showScreen();
        // Checked first because each pass adds another claim: if the card still showed an earlier
        // one, the actions below would be compared for the wrong claim.
        ASSERT_TRUE(cardText(QStringLiteral("claimHeading")).startsWith(QStringLiteral("Claim %1 ").arg(other)));
        EXPECT_EQ(actions(), shown) << state;
    }
}

TEST_F(ClaimCardTest, TheCardWritesDashesForWhatIsNotRecordedYet) {
    const Id claim = readyClaim();
    claims().beginClaimSubmission(claim, QStringLiteral("Fax · 7"), std::nullopt);
    showScreen();
    EXPECT_EQ(cardText(QStringLiteral("claimHeading")), QStringLiteral("Claim %1 · payer ref —").arg(claim));
    // The count of -600 days runs from 2024-07-10 to 2026-03-02, the fixture's current day. Clocks
    // whose starting event is not recorded keep a dash for both the date and the number of days.
    EXPECT_EQ(cardText(QStringLiteral("claimClocks")),
              "Regulation 6 tracking · service fourth-month 2024-07-10 (-600 days) · scheme received not recorded · "
              "notify-by — (— days) · returned — · correction 60-day — (— days) · returned fourth-month — · "
              "resubmitted — · settled —");
    // The service clock is the one clock with a date here, and that date has passed, so it alone
    // accounts for the urgent mark.
    EXPECT_TRUE(driver.find<QLabel>(QStringLiteral("claimClocks"))->property("urgent").toBool());
    const EntryRow attempt = cardEntry(QStringLiteral("submissionAttempts"));
    EXPECT_TRUE(attempt.detail.endsWith(" · resolved pending · payer ref —"));
    EXPECT_EQ(attempt.title, "Submission v1 · Submitted");
    for (int line : {0, 1}) EXPECT_FALSE(cardEntry(QStringLiteral("claimLines"), line).takesActions);  // still Pending
}

TEST_F(ClaimCardTest, TheCardShowsEveryStoredInstantOnTheLocalClockToTheMinute) {
    const Id claim = readyClaim();
    // The expected 20:46 is 18:46 UTC on a local clock two hours ahead. The 42.87 seconds show
    // that the time is cut to the minute: rounding would give 20:47.
    clock.set(QStringLiteral("2026-12-31T18:46:42.870975Z"));
    claims().beginClaimSubmission(claim, QStringLiteral("k1"), std::nullopt);
    resolve(claim, QStringLiteral("k1"), {approve(), reject()});
    ClaimFollowups(*store).recordClaimFollowup(claim, admin, QStringLiteral("2027-01-07"),
                                               QStringLiteral("Chase the scheme"), QStringLiteral("Portal status"));
    showScreen();
    // The clock is not moved between the steps above, so all the entries carry the same minute.
    // Comparing just the end of each detail keeps the check on the times and the text next to
    // them.
    for (const auto& [entry, shown] : std::vector<std::pair<const char*, const char*>>{
             {"submissionAttempts",
              "Request k1 · transmitted 2026-12-31 20:46 · resolved 2026-12-31 20:46 · payer ref "
              "PAY-1"},
             {"payerDecisions", " · 2026-12-31 20:46"},
             {"claimFollowups", "Chase the scheme · Portal status · assigned 2026-12-31 20:46"}}) {
        const QString detail = cardEntry(QLatin1String(entry)).detail;
        EXPECT_TRUE(detail.endsWith(QString::fromUtf8(shown))) << entry << ": " << detail.toStdString();
    }
}

TEST_F(ClaimCardTest, ANegativeOutstandingKeepsItsMinusAfterTheR) {
    // The invoice behind this claim comes to 10000 cents. Paying 11234 leaves 10000 - 11234 =
    // -1234 cents, shown as R-12.34.
    const Id claim = claimRow(QStringLiteral("Accepted"));
    store->database.run(
        "INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,received_day,"
        "received_at) VALUES(?,?,11234,'EFT','','over','2026-03-02','')",
        {practice, file});
    // The receipt's id is read while the arguments are built, before this insert runs, so it is
    // still the id of the receipt above. The invoice id is taken from the claim's own row.
    store->database.run(
        "INSERT INTO receipt_allocations(receipt_id,invoice_id,amount_cents) SELECT ?,invoice_id,11234 "
        "FROM claims WHERE id=?",
        {store->database.lastInsertRowId(), claim});
    showScreen();
    // All the card's figures share this object name, and the first one found is the outstanding
    // amount.
    EXPECT_EQ(driver.find<QLabel>(QStringLiteral("claimFigure"))->text(), "Outstanding R-12.34");
}

TEST_F(ClaimCardTest, FollowUpsGoToAnActiveOwnerOfThePractice) {
    claimRow(QStringLiteral("Submitted"));
    showScreen();
    // With every account inactive there is nobody to choose, so the click has to end in a message
    // without opening the dialog.
    store->database.run("UPDATE user_accounts SET active=0");
    driver.click(QStringLiteral("scheduleFollowup"));
    EXPECT_EQ(status(), "Add an active local user assigned to this practice before assigning claim follow-up.");
    EXPECT_FALSE(driver.has(QStringLiteral("followupDialog")));

    store->database.run("UPDATE user_accounts SET active=1");
    addAccount(*store, QStringLiteral("Bob"), role::billing, {practice});
    driver.click(QStringLiteral("scheduleFollowup"));
    QDialog* dialog = driver.dialog(QStringLiteral("followupDialog"));
    auto* owner = dialog->findChild<QComboBox*>(QStringLiteral("owner"));
    ASSERT_EQ(owner->count(), 3);
    // Names are sorted without regard to case: by character code the capital B of Bob would come
    // before admin and alice.
    EXPECT_EQ(owner->itemText(0), "admin · Administrator");
    EXPECT_EQ(owner->itemText(1), "alice · Reception");
    EXPECT_EQ(owner->itemText(2), "Bob · Billing");
    // The due date starts seven days after the current day, 2026-03-02.
    EXPECT_EQ(driver.text(QStringLiteral("dueOn"), dialog), "2026-03-09");
    owner->setCurrentIndex(1);
    driver.type(QStringLiteral("reason"), QStringLiteral("Chase the scheme"), dialog);
    // Index 1 is alice, who is made inactive while the open dialog still lists her. The refusal
    // and the empty table prove that the owner is checked again on saving and not taken from the
    // list as it was filled.
    store->setLocalUserActive(alice, false);
    driver.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Choose an active practice claim owner and enter a valid follow-up date and reason.");
    EXPECT_EQ(rowsIn("claim_followups"), 0);

    driver.click(QStringLiteral("scheduleFollowup"));
    dialog = driver.dialog(QStringLiteral("followupDialog"));
    driver.type(QStringLiteral("reason"), QStringLiteral("Chase the scheme"), dialog);
    driver.type(QStringLiteral("evidence"), QStringLiteral("Portal status"), dialog);
    driver.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Follow-up assigned with owner, evidence and due date.");
    const EntryRow shown = cardEntry(QStringLiteral("claimFollowups"));
    // No owner was picked in this second dialog, so the follow-up goes to the first one listed,
    // admin.
    EXPECT_EQ(shown.title, "Follow-up · admin · due 2026-03-09");
    EXPECT_TRUE(shown.detail.startsWith("Chase the scheme · Portal status · assigned "));
}

}  // namespace
}  // namespace qb::test
