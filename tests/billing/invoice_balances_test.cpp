/*
 * Checks the money side of invoices: totals with tax, what is still open now or as at a day, and
 * how that open amount is split between scheme, patient and review. Tests post lines, payments,
 * credit notes, claims, responses, assessments, write-offs and disputes through the fixture, then
 * compare the computed cents. In the splits checked, the three shares add up to the open balance,
 * or are all zero when it is negative; the disputed amount is part of the review share and not a
 * fourth one. The last test reads a patient's invoices together and holds the results against the
 * single reads.
 */
#include "billing/billing_fixture.h"
#include "store/permissions.h"

#include <limits>

namespace qb::test {
namespace {

using Balances = BillingTest;

TEST_F(Balances, TotalsAddTaxAtTheDocumentsOwnRate) {
    EXPECT_EQ(billing().invoiceTotal(addInvoice({})), 0);
    // A draft's rate is 0 until it is issued.
    EXPECT_EQ(billing().invoiceTotal(addInvoice({{1, 12345}}, 1500)), 12345);
    // The third argument is the invoice number and makes this an issued invoice, so its 1500 basis
    // points now count: 1,851.75 of tax, rounded to 1852.
    EXPECT_EQ(billing().invoiceTotal(addInvoice({{1, 12345}}, 1500, 7)), 12345 + 1852);
    EXPECT_EQ(billing().invoiceTotal(addInvoice({{3, 1000}, {2, 250}}, 0, 8)), 3500);

    const Id invoice = addInvoice({{1, 10000}}, 1500, 9);
    // Two units of 1000 make 2000, and the note's own rate adds 300.
    EXPECT_EQ(billing().creditNoteTotal(addCreditNote(invoice, {{2, 1000}}, 1500, utcNow())), 2300);
    // An unknown credit note totals 0 instead of being refused.
    EXPECT_EQ(billing().creditNoteTotal(999), 0);
}

// Stored lines past what a draft accepts still total exactly up to 64-bit cents and are refused beyond, whether the
// line product, the lines' sum or the tax passes it.
TEST_F(Balances, TotalsPastSixtyFourBitCentsAreRefusedNotWrapped) {
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::vector<Line> lines;
        std::int64_t rate;
        std::optional<std::int64_t> total;
    };
    // The largest value is odd, so twice (most - 1) / 2 is most - 1 and fits, while twice most / 2
    // + 1 is one too many. At a rate of 1, the subtotal 9222449791875588248 has a tax of
    // 922244979187559 and lands exactly on the largest value; one cent more has the same tax and
    // passes it. In the last case only 5000 cents are left, far less than the tax.
    const std::vector<Case> cases = {
        {{{1, most}}, 0, most},
        {{{1, most}, {1, 1}}, 0, std::nullopt},
        {{{2, (most - 1) / 2}}, 0, most - 1},
        {{{2, most / 2 + 1}}, 0, std::nullopt},
        {{{1, 9222449791875588248}}, 1, most},
        {{{1, 9222449791875588249}}, 1, std::nullopt},
        {{{1, most - 5000}}, 1, std::nullopt},
    };
    std::int64_t number = 0;
    for (const Case& c : cases) {
        // Every invoice gets a number of its own, because the rate of a draft would be ignored and
        // the tax cases would prove nothing.
        const Id invoice = addInvoice(c.lines, c.rate, ++number);
        const QString outcome = refusal([&] { EXPECT_EQ(billing().invoiceTotal(invoice), c.total) << number; });
        EXPECT_EQ(outcome, c.total ? QStringLiteral("(accepted)") : QStringLiteral("This amount is too large."))
            << number;
    }
}

TEST_F(Balances, TotalsNeedFinanceExceptForAnUnknownCreditNote) {
    const Id invoice = addInvoice({{1, 10000}}, 0, 1);
    const Id note = addCreditNote(invoice, {{1, 100}}, 0, utcNow());
    signInAs(QStringLiteral("alice"), testPassphrase());
    const QString refused = QStringLiteral("Your local account does not have access to this action.");
    EXPECT_EQ(refusal([&] { billing().invoiceTotal(invoice); }), refused);
    EXPECT_EQ(refusal([&] { billing().creditNoteTotal(note); }), refused);
    EXPECT_EQ(refusal([&] { billing().invoiceBalance(invoice); }), refused);
    EXPECT_EQ(refusal([&] { billing().invoiceResponsibilityAsAt(invoice, QStringLiteral("2026-03-02")); }), refused);
    // With nothing found, 0 comes back even for the account that was refused the existing note
    // above.
    EXPECT_EQ(billing().creditNoteTotal(999), 0);
}

TEST_F(Balances, BalanceTakesEveryPostingAndRoundsEachCreditNoteByItself) {
    const Id invoice = addInvoice({{1, 100000}}, 0, 1);
    addPayment(invoice, 20000, QStringLiteral("2026-03-02"));
    addPayment(invoice, 10000, QStringLiteral("2026-03-05"), QStringLiteral("Scheme"));
    // Two credit notes of 1 cent at 5000 basis points: 2 cents each, not the 3 of their pooled subtotal.
    addCreditNote(invoice, {{1, 1}}, 5000, utcNow());
    addCreditNote(invoice, {{1, 1}}, 5000, utcNow());
    // An adjustment is posted to a claim and not to the invoice, so the balance has to reach it
    // through the invoice's claim.
    addAdjustment(addClaim(invoice, utcNow()), 3000, utcNow());
    // Only the approved 500 lowers the balance. The declined 700 and the 900 left at the fixture's
    // default status do not, which leaves 66496.
    addWriteOff(invoice, 500, QStringLiteral("Approved"), QStringLiteral("2026-03-02"));
    addWriteOff(invoice, 700, QStringLiteral("Declined"), QStringLiteral("2026-03-02"));
    addWriteOff(invoice, 900);
    EXPECT_EQ(billing().invoiceBalance(invoice), 100000 - 20000 - 10000 - 4 - 3000 - 500);
}

TEST_F(Balances, ACreditedInvoiceHasANegativeBalance) {
    const Id invoice = addInvoice({{1, 10000}}, 0, 1);
    addPayment(invoice, 10000, QStringLiteral("2026-03-02"));
    addCreditNote(invoice, {{1, 2500}}, 0, utcNow());
    // The balance is not held at zero: 10000 less 10000 paid and 2500 credited is money owed back.
    EXPECT_EQ(billing().invoiceBalance(invoice), -2500);
    // The credit note was made at utcNow(), so this result needs the test clock to stand no later
    // than this UTC day.
    EXPECT_EQ(billing().invoiceBalanceAsAt(invoice, QStringLiteral("2026-03-02")), -2500);
}

TEST_F(Balances, AsAtCountsPostingsUpToTheEndOfTheDay) {
    const Id invoice = addInvoice({{1, 100000}}, 0, 1);
    addPayment(invoice, 1000, QStringLiteral("2026-01-31"));
    addPayment(invoice, 2000, QStringLiteral("2026-02-01"));
    // Credit notes and adjustments count on their UTC date: 01:00 local on the 1st is 23:00 UTC on the 31st.
    addCreditNote(invoice, {{1, 100}}, 0, QStringLiteral("2026-01-31T21:30:00.000Z"));  // 23:30 local, the 31st
    addCreditNote(invoice, {{1, 200}}, 0, QStringLiteral("2026-01-31T23:00:00.000Z"));  // 01:00 local, the 1st
    addCreditNote(invoice, {{1, 400}}, 0, QStringLiteral("2026-02-01T08:00:00.000Z"));
    const Id claim = addClaim(invoice, QStringLiteral("2026-01-20T08:00:00.000Z"));
    // The last millisecond of the 31st in UTC counts on the 31st; the adjustment below, one
    // millisecond later, belongs to the 1st.
    addAdjustment(claim, 10, QStringLiteral("2026-01-31T23:59:59.999Z"));
    addAdjustment(claim, 20, QStringLiteral("2026-02-01T00:00:00.000Z"));
    addWriteOff(invoice, 3, QStringLiteral("Approved"), QStringLiteral("2026-01-31"));
    addWriteOff(invoice, 5, QStringLiteral("Approved"), QStringLiteral("2026-02-01"));

    // Of the three credit notes 100 and 200 fall on or before the 31st in UTC, which makes the
    // 300. Payments and write-offs carry plain dates and need no conversion. The result is 98687,
    // and 96262 a day later when everything counts.
    EXPECT_EQ(billing().invoiceBalanceAsAt(invoice, QStringLiteral("2026-01-31")), 100000 - 1000 - 300 - 10 - 3);
    EXPECT_EQ(billing().invoiceBalanceAsAt(invoice, QStringLiteral("2026-02-01")), 100000 - 3000 - 700 - 30 - 8);
    // The lines count whatever the day, even before the invoice was issued.
    EXPECT_EQ(billing().invoiceBalanceAsAt(invoice, QStringLiteral("2000-01-01")), 100000);
}

TEST_F(Balances, AnInvalidDayIsRefusedBeforeThePermissionCheck) {
    const Id invoice = addInvoice({{1, 10000}}, 0, 1);
    signInAs(QStringLiteral("alice"), testPassphrase());
    // A denied call leaves an audit event, so an unchanged count shows that the permission check
    // was never reached. The account signed in here would have failed it.
    const std::int64_t deniedBefore = count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='denied'"));
    // A day that does not exist, a month without its leading zero, a trailing space and an empty
    // text. The day is neither trimmed nor completed.
    for (const QString day : {"2025-02-30", "2025-2-01", "2025-02-01 ", ""}) {
        EXPECT_EQ(refusal([&] { billing().invoiceBalanceAsAt(invoice, day); }),
                  QStringLiteral("Enter a valid ageing report date."));
        EXPECT_EQ(refusal([&] { billing().invoiceResponsibilityAsAt(invoice, day); }),
                  QStringLiteral("Enter a valid ageing report date."));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='denied'")), deniedBefore);
}

// The disputed amount is compared as an optional, so an amount of 0 and no amount at all are
// different results.
void expectSplit(const InvoiceResponsibility& split, std::int64_t scheme, std::int64_t patient, std::int64_t review,
                 std::optional<std::int64_t> disputed) {
    EXPECT_EQ(split.schemeCents, scheme);
    EXPECT_EQ(split.patientCents, patient);
    EXPECT_EQ(split.reviewCents, review);
    EXPECT_EQ(split.disputedCents, disputed);
}

// An invoice of 10,000 with a claim of one line charged 10,000, made on the 2nd of March.
class Responsibility : public BillingTest {
protected:
    // The base set-up has to run first, since the rows are added to the store it prepares. The
    // claim needs the invoice's id and the line the claim's, which fixes the rest of the order.
    void SetUp() override {
        BillingTest::SetUp();
        invoice = addInvoice({{1, 10000}}, 0, 1);
        claim = addClaim(invoice, QStringLiteral("2026-03-02T08:00:00.000Z"));
        line = addClaimLine(claim, 10000);
    }
    InvoiceResponsibility on(const QString& day) { return billing().invoiceResponsibilityAsAt(invoice, day); }

    Id invoice = 0;
    Id claim = 0;
    Id line = 0;
    // The usual day to ask about. It lies after both the claim and the recorded time below, so
    // everything posted at that time is known on it.
    const QString day = QStringLiteral("2026-03-10");
    const QString recorded = QStringLiteral("2026-03-05T08:00:00.000Z");
};

TEST_F(Responsibility, WithoutAResponseTheSchemeIsExpectedToPayTheCharge) {
    expectSplit(on(day), 10000, 0, 0, 0);
    // A claim made on the day itself is split the same way.
    expectSplit(on(QStringLiteral("2026-03-02")), 10000, 0, 0, 0);
}

TEST_F(Responsibility, ApprovalAndAssessmentSplitTheRestBetweenPatientAndReview) {
    addResponse(claim, line, QStringLiteral("Approved"), 7000, recorded);
    addAssessment(line, 2000, recorded);
    // 7000 is approved for the scheme and 2000 assessed to the patient; the 1000 nobody has taken
    // on goes to review.
    expectSplit(on(day), 7000, 2000, 1000, 0);
    addDispute(invoice, 500, QStringLiteral("2026-03-06T10:00:00"));
    // The disputed 500 moves from the patient's share to review. The scheme's share stays as it
    // was, and so does the sum of the three.
    expectSplit(on(day), 7000, 1500, 1500, 500);
}

TEST_F(Responsibility, ARejectionMovesTheChargeToReview) {
    addResponse(claim, line, QStringLiteral("Rejected"), std::nullopt, recorded);
    expectSplit(on(day), 0, 0, 10000, 0);
    // An approval without an amount expects nothing either.
    addResponse(claim, line, QStringLiteral("Approved"), std::nullopt, QStringLiteral("2026-03-06T08:00:00.000Z"));
    expectSplit(on(day), 0, 0, 10000, 0);
}

TEST_F(Responsibility, AClaimMadeAfterTheDayLeavesEverythingInReviewWithoutADisputedEntry) {
    addDispute(invoice, 500, QStringLiteral("2026-03-01T10:00:00"));
    // The dispute already exists on this day but is not reported, because the only claim is still
    // to come. This differs from an invoice with no claim at all, where the patient owes the
    // balance.
    expectSplit(on(QStringLiteral("2026-03-01")), 0, 0, 10000, std::nullopt);
}

TEST_F(Responsibility, TheLatestResponseAndAssessmentOnOrBeforeTheDayDecideAndEqualTimesGoToTheHigherId) {
    // Two responses and two assessments with equal times. The second of each decides, whether its
    // amount is higher, as with 8000, or lower, as with 1000, so it is the id that counts and not
    // the amount.
    addResponse(claim, line, QStringLiteral("Approved"), 6000, recorded);
    addResponse(claim, line, QStringLiteral("Approved"), 8000, recorded);
    addAssessment(line, 1500, recorded);
    addAssessment(line, 1000, recorded);
    expectSplit(on(day), 8000, 1000, 1000, 0);
    // Recorded after the day: not yet known on it.
    addResponse(claim, line, QStringLiteral("Rejected"), std::nullopt, QStringLiteral("2026-03-11T08:00:00.000Z"));
    addAssessment(line, 9000, QStringLiteral("2026-03-11T08:00:00.000Z"));
    expectSplit(on(day), 8000, 1000, 1000, 0);
    // On the 11th the rejection takes the scheme's 8000 away and the new assessment gives the
    // patient 9000, leaving 1000 in review.
    expectSplit(on(QStringLiteral("2026-03-11")), 0, 9000, 1000, 0);
    // Before anything was recorded the split is again that of a claim without a response.
    expectSplit(on(QStringLiteral("2026-03-04")), 10000, 0, 0, 0);
}

TEST_F(Responsibility, PaymentsByTheirSourceAndWriteOffsLowerEachShare) {
    addResponse(claim, line, QStringLiteral("Approved"), 7000, recorded);
    addAssessment(line, 3000, recorded);
    // Scheme payments count against the 7000 it approved, which leaves it owing 2000. The
    // patient's payment and the write-off lower the balance, and the patient's 3000 is cut to the
    // 1500 left after the scheme's share.
    addPayment(invoice, 5000, QStringLiteral("2026-03-06"), QStringLiteral("Scheme"));
    addPayment(invoice, 1000, QStringLiteral("2026-03-06"));
    addWriteOff(invoice, 500, QStringLiteral("Approved"), QStringLiteral("2026-03-07"));
    // Balance 3,500: the scheme still owes 2,000, the patient 1,500.
    expectSplit(on(day), 2000, 1500, 0, 0);
    // A scheme that paid more than it approved owes nothing; the patient's share fits what is left.
    addPayment(invoice, 2500, QStringLiteral("2026-03-08"), QStringLiteral("Scheme"));
    // The scheme has now paid 7500 against 7000; the extra 500 is not carried as a negative share.
    // The balance is 1000, and that caps the patient's share.
    expectSplit(on(day), 0, 1000, 0, 0);
}

TEST_F(Responsibility, ANegativeBalanceSplitsIntoZeros) {
    // The credit passes the invoice by 2000. The split does not show the -2000: each share and the
    // disputed amount stop at 0.
    addCreditNote(invoice, {{1, 12000}}, 0, recorded);
    expectSplit(on(day), 0, 0, 0, 0);
}

TEST_F(Balances, WithoutAClaimThePatientOwesTheBalanceLessWhatIsDisputedOnTheDay) {
    const Id invoice = addInvoice({{1, 10000}}, 0, 1);
    const auto split = [&](const QString& day) { return billing().invoiceResponsibilityAsAt(invoice, day); };
    expectSplit(split(QStringLiteral("2026-03-05")), 0, 10000, 0, 0);
    // Created on the day counts; resolved on the day no longer counts; resolved later still counts.
    addDispute(invoice, 300, QStringLiteral("2026-03-05T23:30:00"));
    addDispute(invoice, 400, QStringLiteral("2026-03-01T09:00:00"), QStringLiteral("2026-03-05T08:00:00"));
    addDispute(invoice, 500, QStringLiteral("2026-03-01T09:00:00"), QStringLiteral("2026-03-06T08:00:00"));
    // Open on the 5th are the 300 and the 500. The day before, the 300 did not exist yet, but the
    // 400 was still unresolved, which gives 900.
    expectSplit(split(QStringLiteral("2026-03-05")), 0, 10000 - 800, 800, 800);
    expectSplit(split(QStringLiteral("2026-03-04")), 0, 10000 - 900, 900, 900);
    // A dispute larger than what is open is cut down to it.
    addDispute(invoice, 20000, QStringLiteral("2026-03-07T09:00:00"));
    expectSplit(split(QStringLiteral("2026-03-07")), 0, 0, 10000, 10000);
    addCreditNote(invoice, {{1, 15000}}, 0, QStringLiteral("2026-03-07T09:00:00.000Z"));
    // The credit note takes the balance to -5000, so there is nothing left to dispute and the
    // disputed amount drops to 0 with the shares.
    expectSplit(split(QStringLiteral("2026-03-07")), 0, 0, 0, 0);
}

TEST_F(Balances, ADisputeBiggerThanThePatientsShareIsCutDownToIt) {
    const Id invoice = addInvoice({{1, 10000}}, 0, 1);
    const Id claim = addClaim(invoice, QStringLiteral("2026-03-02T08:00:00.000Z"));
    const Id line = addClaimLine(claim, 10000);
    addResponse(claim, line, QStringLiteral("Approved"), 7000, QStringLiteral("2026-03-03T08:00:00.000Z"));
    addAssessment(line, 2000, QStringLiteral("2026-03-03T08:00:00.000Z"));
    addDispute(invoice, 2500, QStringLiteral("2026-03-04T08:00:00"));
    // The cap is the patient's 2000, not the balance of 10000. All of it moves to review and joins
    // the 1000 that was there already, so 500 of the dispute finds nothing to hold back.
    expectSplit(billing().invoiceResponsibilityAsAt(invoice, QStringLiteral("2026-03-05")), 7000, 0, 3000, 2000);
}

// Needs no fixture because taxCents works on its two numbers alone. Rates are in basis points, so
// 10000 is the whole amount again; 1 cent at 5000 is exactly half a cent and rounds up, at 4999 it
// falls to 0.
TEST(MoneyRules, TaxRoundsHalfACentUp) {
    EXPECT_EQ(taxCents(12345, 1500), 1852);  // 1,851.75
    EXPECT_EQ(taxCents(1, 5000), 1);
    EXPECT_EQ(taxCents(1, 4999), 0);
    EXPECT_EQ(taxCents(0, 1500), 0);
    EXPECT_EQ(taxCents(10000, 10000), 10000);
    EXPECT_EQ(taxCents(10000, 0), 0);
}

// Each invoice has a different mix of postings, so an amount credited to the wrong invoice in the
// joint read would show up against the single read. The draft is there because it must be in the
// result too.
TEST_F(Balances, APatientsBalancesReadTogetherAreEachInvoicesOwn) {
    const Id paid = addInvoice({{1, 10000}}, 1500, 1);
    addPayment(paid, 11500, QStringLiteral("2026-02-01"));
    const Id partPaid = addInvoice({{2, 5000}}, 0, 2);
    addPayment(partPaid, 4000, QStringLiteral("2026-03-02"));
    addPayment(partPaid, 1000, QStringLiteral("2026-03-03"));
    const Id credited = addInvoice({{1, 9000}}, 1500, 3);
    addCreditNote(credited, {{1, 333}}, 1500, QStringLiteral("2026-03-01T10:00:00.000Z"));
    addDispute(credited, 500, QStringLiteral("2026-03-01T10:00:00"));
    const Id shared = addInvoice({{1, 10000}, {1, 5000}}, 0, 4);
    const Id claim = addClaim(shared, QStringLiteral("2026-03-01T08:00:00.000Z"));
    const Id approved = addClaimLine(claim, 10000);
    // This claim line gets no response, so its full 5000 is still expected from the scheme beside
    // the 7000 approved on the other line.
    addClaimLine(claim, 5000);
    addResponse(claim, approved, QStringLiteral("Approved"), 7000, QStringLiteral("2026-03-02T09:00:00.000Z"));
    addAssessment(approved, 3000, QStringLiteral("2026-03-02T09:00:00.000Z"));
    addPayment(shared, 2000, QStringLiteral("2026-03-02"), QStringLiteral("Scheme"));
    addAdjustment(claim, 400, QStringLiteral("2026-03-02T10:00:00.000Z"));
    const Id draft = addInvoice({{1, 700}});
    const std::vector<Id> invoices{paid, partPaid, credited, shared, draft};

    const auto balances = billing().patientInvoiceBalances(practice, file);
    const QString day = QStringLiteral("2026-03-02");
    const auto asAt = billing().patientInvoiceBalancesAsAt(practice, file, day);
    // Equal sizes rule out extra invoices, and the lookups by id below would throw for a missing
    // one. Together they show that exactly these five were read.
    ASSERT_EQ(balances.size(), invoices.size());
    ASSERT_EQ(asAt.size(), invoices.size());
    for (const Id invoice : invoices) {
        SCOPED_TRACE(invoice);
        EXPECT_EQ(balances.at(invoice), billing().invoiceBalance(invoice));
        const InvoiceBalance& read = asAt.at(invoice);
        const InvoiceResponsibility split = billing().invoiceResponsibilityAsAt(invoice, day);
        EXPECT_EQ(read.balanceCents, billing().invoiceBalanceAsAt(invoice, day));
        EXPECT_EQ(read.split.schemeCents, split.schemeCents);
        EXPECT_EQ(read.split.patientCents, split.patientCents);
        EXPECT_EQ(read.split.reviewCents, split.reviewCents);
        EXPECT_EQ(read.split.disputedCents, split.disputedCents);
    }
    // The shared invoice by hand: the scheme owes 7000 + 5000 less its 2000, the patient 3000 of the 12600 left.
    EXPECT_EQ(asAt.at(shared).split.schemeCents, 10000);
    // The adjustment of 400 lowers the balance but not the scheme's share. After the scheme's
    // 10000 only 2600 of the 12600 is left, so the patient's 3000 is cut to that and review gets
    // nothing.
    EXPECT_EQ(asAt.at(shared).split.patientCents, 2600);
    EXPECT_EQ(balances.at(paid), 0);
    EXPECT_EQ(balances.at(partPaid), 5000);
    // The payment of 1000 on the 3rd falls after the day, so 6000 is open then although the
    // present balance is 5000.
    EXPECT_EQ(asAt.at(partPaid).balanceCents, 6000);
}

}  // namespace
}  // namespace qb::test
