/*
 * Builds an invoice with every kind of posting around it and checks that the evidence for a given
 * day holds what had happened by then. The tests write rows through the billing fixture, dated on
 * either side of 2 March 2026, and then ask AgeingStore for the same invoice as at different days.
 * The fixture's clock reads 2 March, which is also the day invoices are issued. Totals are
 * compared with what BillingStore answers for the same day, so the list and the balance it
 * explains cannot drift apart.
 */
#include "billing/ageing_store.h"
#include "billing/billing_fixture.h"

namespace qb::test {
namespace {

class Evidence : public BillingTest {
protected:
    // Makes a new AgeingStore per question, so an answer for one day cannot come from something
    // kept for another.
    AgeingEvidence evidence(Id invoice, const QString& day) {
        return AgeingStore(*store).invoiceAgingEvidence(practice, invoice, day);
    }
};

// Most kinds of record come in pairs, one dated by the 2nd and one later, so a missing day filter
// shows up as a wrong count or a wrong value.
TEST_F(Evidence, ListsTheRecordsBehindTheBalanceAsTheyStoodOnTheDay) {
    const Id invoice = addInvoice({{1, 10000}, {2, 2500}}, 0, 7);
    addPayment(invoice, 1000, QStringLiteral("2026-03-02"));
    addPayment(invoice, 500, QStringLiteral("2026-03-05"));
    // 01:30 local on the 3rd is still the 2nd in UTC, so it counts as at the 2nd.
    addCreditNote(invoice, {{1, 200}}, 1500, QStringLiteral("2026-03-02T23:30:00.000Z"));
    // Half past midnight UTC on the 3rd is the first credit past the cut-off; together with the
    // note an hour earlier it pins the day boundary to UTC.
    addCreditNote(invoice, {{1, 300}}, 0, QStringLiteral("2026-03-03T00:30:00.000Z"));
    const Id claim = addClaim(invoice, QStringLiteral("2026-03-01T08:00:00.000Z"));
    const Id line = addClaimLine(claim, 10000);
    addResponse(claim, line, QStringLiteral("Approved"), 8000, QStringLiteral("2026-03-02T09:00:00.000Z"));
    // The later rejection must not hide the approval when the 2nd is asked about, though it is the
    // newest response by the time the query runs.
    addResponse(claim, line, QStringLiteral("Rejected"), std::nullopt, QStringLiteral("2026-03-03T09:00:00.000Z"));
    addAssessment(line, 2000, QStringLiteral("2026-03-02T10:00:00.000Z"));
    // Without a response by the day a line shows its own decision and no approved amount.
    const Id silent = addClaimLine(claim, 5000);
    // Only the 300 falls by the 2nd; the 400 a day later must stay out.
    addAdjustment(claim, 300, QStringLiteral("2026-03-02T11:00:00.000Z"));
    addAdjustment(claim, 400, QStringLiteral("2026-03-03T11:00:00.000Z"));
    addDispute(invoice, 500, QStringLiteral("2026-03-01T10:00:00"), QStringLiteral("2026-03-04T10:00:00"));
    addDispute(invoice, 700, QStringLiteral("2026-03-03T10:00:00"));
    // Requested today (the 2nd) and decided after the day asked about: pending as at the 2nd.
    addWriteOff(invoice, 100, QStringLiteral("Approved"), QStringLiteral("2026-03-04"));

    const AgeingEvidence shown = evidence(invoice, QStringLiteral("2026-03-02"));
    EXPECT_EQ(shown.invoice.integer(QStringLiteral("number")), 7);
    EXPECT_EQ(shown.onDay, QStringLiteral("2026-03-02"));
    EXPECT_EQ(shown.balanceCents, billing().invoiceBalanceAsAt(invoice, QStringLiteral("2026-03-02")));
    EXPECT_EQ(shown.responsibility.schemeCents,
              billing().invoiceResponsibilityAsAt(invoice, QStringLiteral("2026-03-02")).schemeCents);
    ASSERT_EQ(shown.lines.size(), 2U);
    EXPECT_EQ(shown.lines[1].integer(QStringLiteral("units")), 2);
    ASSERT_EQ(shown.allocations.size(), 1U);
    EXPECT_EQ(shown.allocations[0].integer(QStringLiteral("amount_cents")), 1000);
    EXPECT_EQ(shown.allocations[0].text(QStringLiteral("received_day")), QStringLiteral("2026-03-02"));
    ASSERT_EQ(shown.credits.size(), 1U);
    // Tax is part of the credit: 200 cents at 1500 basis points adds 30, which makes 230.
    EXPECT_EQ(shown.credits[0].integer(QStringLiteral("total_cents")), 230);
    EXPECT_EQ(shown.credits[0].text(QStringLiteral("reason")), QStringLiteral("Overcharged"));
    ASSERT_EQ(shown.claimLines.size(), 2U);
    EXPECT_EQ(shown.claimLines[0].text(QStringLiteral("as_at_decision")), QStringLiteral("Approved"));
    EXPECT_EQ(shown.claimLines[0].integer(QStringLiteral("as_at_approved_cents")), 8000);
    EXPECT_EQ(shown.claimLines[0].integer(QStringLiteral("as_at_patient_due_cents")), 2000);
    // Claim lines come in the order they were added, so the unanswered one is second.
    EXPECT_EQ(shown.claimLines[1].integer(QStringLiteral("id")), silent);
    EXPECT_EQ(shown.claimLines[1].text(QStringLiteral("as_at_decision")), QStringLiteral("Pending"));
    EXPECT_TRUE(shown.claimLines[1].isNull(QStringLiteral("as_at_approved_cents")));
    ASSERT_EQ(shown.adjustments.size(), 1U);
    EXPECT_EQ(shown.adjustments[0].integer(QStringLiteral("amount_cents")), 300);
    ASSERT_EQ(shown.disputes.size(), 1U);
    // The dispute was still open on the 2nd, yet its status reads Resolved: this column shows the
    // stored state and not the state on the day.
    EXPECT_EQ(shown.disputes[0].text(QStringLiteral("status")), QStringLiteral("Resolved"));
    ASSERT_EQ(shown.writeoffs.size(), 1U);
    // The request is listed while its decision, dated the 4th, is held back as null.
    EXPECT_TRUE(shown.writeoffs[0].isNull(QStringLiteral("status")));
    EXPECT_TRUE(shown.writeoffs[0].isNull(QStringLiteral("decision_evidence")));

    // The clock still reads the 2nd; moving only the day asked about brings in the rejection, the
    // write-off decision and the second dispute. The first dispute, resolved on the 4th itself, is
    // still listed for that day.
    const AgeingEvidence later = evidence(invoice, QStringLiteral("2026-03-04"));
    EXPECT_EQ(later.claimLines[0].text(QStringLiteral("as_at_decision")), QStringLiteral("Rejected"));
    EXPECT_EQ(later.writeoffs[0].text(QStringLiteral("status")), QStringLiteral("Approved"));
    EXPECT_EQ(later.writeoffs[0].text(QStringLiteral("decision_evidence")), QStringLiteral("Approved by owner"));
    EXPECT_EQ(later.disputes.size(), 2U);
}

// With no claim the whole 10000 cents falls to the patient, and the claim lists are empty instead
// of the call failing.
TEST_F(Evidence, WithoutAClaimThereAreNoClaimLinesOrAdjustments) {
    const Id invoice = addInvoice({{1, 10000}}, 0, 7);
    const AgeingEvidence shown = evidence(invoice, QStringLiteral("2026-03-02"));
    EXPECT_TRUE(shown.claimLines.empty());
    EXPECT_TRUE(shown.adjustments.empty());
    EXPECT_EQ(shown.responsibility.patientCents, 10000);
}

TEST_F(Evidence, RefusesABadDayAnInvoiceNotIssuedByThenAndAUserWithoutFinance) {
    const Id invoice = addInvoice({{1, 10000}}, 0, 7);
    const Id draft = addInvoice({{1, 10000}});
    // Issued, but in another practice: asking with the fixture's practice must not find it.
    const Id elsewhere = addInvoice({{1, 10000}}, 0, 8, addPracticeRow(*store, QStringLiteral("Other practice")));
    EXPECT_EQ(refusal([&] { evidence(invoice, QStringLiteral("2026-02-30")); }),
              QStringLiteral("Enter a valid ageing report date."));
    // A draft, another practice's invoice and an id with no row get the same sentence, so the
    // answer does not tell them apart.
    for (const Id missing : {draft, elsewhere, invoice + 100})
        EXPECT_EQ(refusal([&] { evidence(missing, QStringLiteral("2026-03-02")); }),
                  QStringLiteral("Issued invoice was not found for that date."));
    // The invoice exists and is issued, but on the 2nd, one day after the day asked about.
    EXPECT_EQ(refusal([&] { evidence(invoice, QStringLiteral("2026-03-01")); }),
              QStringLiteral("Issued invoice was not found for that date."));
    // Signing in as another user comes last because it replaces the administrator's session that
    // the checks above depend on.
    signInAs(QStringLiteral("alice"), testPassphrase());
    EXPECT_EQ(refusal([&] { evidence(invoice, QStringLiteral("2026-03-02")); }),
              QStringLiteral("Your local account does not have access to this action."));
}

}  // namespace
}  // namespace qb::test
