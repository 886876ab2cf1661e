/*
 * Checks how a claim's open balance is divided between scheme, patient, review, member follow-up
 * and adjustments, and which events a claim's timeline accepts. The money fixtures take one
 * invoice through claim and submission; tests then add the payer's answer, remittances, receipts
 * and assessments, and compare the summary. Payments are inserted directly as rows, while
 * assessments, adjustments and timeline events go through the classes under test. Order matters: a
 * line can be assessed only once it has been answered, and an adjustment can take only what is
 * under review at that moment.
 */
#include "claims/claim_money.h"
#include "claims/claim_timeline.h"
#include "claims/claims_fixture.h"

using namespace qb;
using qb::test::kAccepted;
using qb::test::refusal;

namespace {

PayerLineDecision approve(std::int64_t cents) {
    return {.decision = QStringLiteral("Approved"), .approvedCents = cents};
}
PayerLineDecision reject() { return {.decision = QStringLiteral("Rejected"), .response = QStringLiteral("No")}; }

// A claim of an invoice of R 1 000.00: line A of R 600.00 and line B of R 400.00, submitted once.
class ClaimMoneyTest : public test::ClaimsTest {
protected:
    // Leaves the claim submitted but unanswered, so both lines are still Pending until a test
    // calls answer.
    void SetUp() override {
        ClaimsTest::SetUp();
        invoice = addInvoice({{1, 60000}, {1, 40000}});
        claim = claims().createClaim(invoice, {tariff(), tariff()});
        const Rows lines = claims().claimLines(claim);
        lineA = lines[0].integer("id");
        lineB = lines[1].integer("id");
        // No correction version is passed, which makes this a first submission; a corrected one
        // passes the version's id.
        claims().beginClaimSubmission(claim, QStringLiteral("Switch · 1"), std::nullopt);
    }
    ClaimMoney money() { return ClaimMoney(*store); }
    ClaimReceivableSummary summary() { return money().claimReceivableSummary(claim); }
    // The reference must be the one SetUp submitted under. Decisions follow the order of the claim
    // lines, so the first is for line A and the second for line B.
    void answer(const std::vector<PayerLineDecision>& decisions) {
        claims().resolveClaimSubmission(claim, QStringLiteral("Switch · 1"), QStringLiteral("PAY-1"), decisions);
    }
    // The scheme's payment on a line as posting a remittance records it.
    void remit(Id line, std::int64_t cents) {
        // Static, so the number keeps rising over the whole run and each import gets its own
        // reference.
        static int advice = 0;
        store->database.run(
            "INSERT INTO remittance_imports(claim_id,external_reference,received_at,total_cents) "
            "VALUES(?,?,'',?)",
            {claim, QStringLiteral("ERA-%1").arg(++advice), cents});
        // The import's id is read while the arguments are built, before this insert runs and
        // replaces the last row id.
        store->database.run("INSERT INTO remittance_lines(import_id,claim_line_id,paid_cents) VALUES(?,?,?)",
                            {store->database.lastInsertRowId(), line, cents});
    }
    // Source and key are separate because they can disagree: a receipt marked Patient may carry a
    // remittance key, and then the key decides. The full amount is allocated to the invoice.
    void receipt(std::int64_t cents, const QString& source, const QString& key) {
        store->database.run(
            "INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,"
            "received_day,received_at,source) VALUES(?,?,?,'EFT','',?,'2026-03-02','',?)",
            {practice, file, cents, key, source});
        store->database.run("INSERT INTO receipt_allocations(receipt_id,invoice_id,amount_cents) VALUES(?,?,?)",
                            {store->database.lastInsertRowId(), invoice, cents});
    }
    // Records money that went to the member instead of the practice. It is booked on line A, the
    // line these tests approve.
    void memberPaid(std::int64_t cents) {
        store->database.run(
            "INSERT INTO claim_member_followups(claim_id,claim_line_id,transaction_reference,payee,"
            "amount_cents,recorded_at) VALUES(?,?,'T1','Member',?,'')",
            {claim, lineA, cents});
    }
    // The lists below read in this order: charged, outstanding, scheme pending, patient due, under
    // review, member follow-up, adjusted. Comparing all seven at once also catches a figure that
    // moved when it should not have.
    static std::vector<std::int64_t> figures(const ClaimReceivableSummary& s) {
        return {s.chargedCents,     s.outstandingCents,    s.schemePendingCents, s.patientDueCents,
                s.underReviewCents, s.memberFollowupCents, s.adjustedCents};
    }
    // With the defaults, a second call for the same amount is an exact replay; tests change one
    // argument at a time to break that.
    Id adjust(std::int64_t cents, const QString& evidence = QStringLiteral("Letter"),
              const QString& key = QStringLiteral("claim-adjustment:1:AUTH-9")) {
        return money().recordClaimAdjustment(claim, cents, evidence, key, QStringLiteral("AUTH-9"));
    }

    Id invoice = 0, claim = 0, lineA = 0, lineB = 0;
};

TEST_F(ClaimMoneyTest, TheOpenBalanceSplitsIntoSchemePatientAndReview) {
    answer({approve(60000), reject()});
    remit(lineA, 60000);
    receipt(60000, QStringLiteral("Scheme"), QStringLiteral("payer-remittance:1"));
    money().assessClaimLineResponsibility(lineB, 30000, 5000, QStringLiteral("Scheme letter"));
    receipt(10000, QStringLiteral("Patient"), QStringLiteral("receipt:1"));
    // Of 100000 charged, 60000 from the scheme and 10000 from the patient leave 30000 outstanding.
    // The patient was assessed at 30000 and has paid 10000, so 20000 is due, and the remaining
    // 10000 is under review. The disputed 5000 has no figure of its own.
    EXPECT_EQ(figures(summary()), (std::vector<std::int64_t>{100000, 30000, 0, 20000, 10000, 0, 0}));

    // Scheme money posted under a remittance key is no patient payment, whatever its letter case.
    receipt(5000, QStringLiteral("Patient"), QStringLiteral("ERA:1:2"));
    // The 5000 lowers what is outstanding and under review but leaves the patient's 20000 alone.
    // Counted as a patient payment, it would have given 15000 due and 10000 under review.
    EXPECT_EQ(figures(summary()), (std::vector<std::int64_t>{100000, 25000, 0, 20000, 5000, 0, 0}));
    // Timeline events change no figure.
    ClaimTimeline(*store).recordClaimTimelineEvent(claim, QStringLiteral("Settled"), QStringLiteral("2026-03-01"), {},
                                                   {}, QStringLiteral("Advice"));
    EXPECT_EQ(figures(summary()), (std::vector<std::int64_t>{100000, 25000, 0, 20000, 5000, 0, 0}));
    EXPECT_EQ(refusal([&] { money().claimReceivableSummary(999); }), "Claim was not found.");
}

TEST_F(ClaimMoneyTest, AFirstSubmissionExpectsTheWholeInvoiceAndACorrectionTheLastAnswer) {
    receipt(10000, QStringLiteral("Patient"), QStringLiteral("deposit"));
    // The deposit lowers the outstanding amount to 90000, but the scheme is still expected to
    // answer for the full 100000. Under review is then 0, not -10000.
    EXPECT_EQ(figures(summary()), (std::vector<std::int64_t>{100000, 90000, 100000, 0, 0, 0, 0}));
    answer({approve(60000), reject()});
    // There is one submission at this point, so the SELECT inserts exactly one version, whose id
    // the next call takes from the last insert.
    store->database.run(
        "INSERT INTO claim_correction_versions(claim_id,version,previous_submission_id,reason,"
        "created_by,created_at) SELECT claim_id,1,id,'Recoded','admin','' FROM claim_submissions");
    claims().beginClaimSubmission(claim, QStringLiteral("Switch · 2"), store->database.lastInsertRowId());
    // While the correction waits, the expectation is the 60000 approved last time, not the whole
    // invoice again.
    EXPECT_EQ(summary().schemePendingCents, 60000);
    memberPaid(8000);
    const ClaimReceivableSummary s = summary();
    EXPECT_EQ(s.memberFollowupCents, 8000);
    // What the member received is taken off the scheme's share: 60000 less 8000.
    EXPECT_EQ(s.schemePendingCents, 52000);
    // The rest of the open balance, 30000.
    EXPECT_EQ(s.underReviewCents, 90000 - 52000 - 8000);
}

TEST_F(ClaimMoneyTest, AnAssessmentStaysWithinTheLinesUnapprovedAmount) {
    // Even zero amounts are refused while the line has no decision, since no unapproved amount is
    // known yet.
    EXPECT_EQ(refusal([&] { money().assessClaimLineResponsibility(lineB, 0, 0, QStringLiteral("x")); }),
              "Enter evidence and amounts within the unapproved claim balance.");  // still Pending
    answer({approve(60000), reject()});
    EXPECT_EQ(refusal([&] { money().assessClaimLineResponsibility(999, 0, 0, QStringLiteral("x")); }),
              "Claim line was not found.");
    const QString bound = QStringLiteral("Enter evidence and amounts within the unapproved claim balance.");
    struct Case {
        Id line;
        std::int64_t due, disputed;
        QString evidence;
        QString expected;
    };
    // Line B was rejected, so its whole 40000 may be divided: 30000 and 10000 fit exactly, and one
    // cent more on either side is refused. Line A was approved in full, which leaves room only for
    // zeros. Evidence must not be blank and may hold up to 500 characters.
    for (const Case& c : std::vector<Case>{{lineB, 30001, 10000, "Letter", bound},
                                           {lineB, 30000, 10001, "Letter", bound},
                                           {lineB, -1, 0, "Letter", bound},
                                           {lineB, 0, 0, "  ", bound},
                                           {lineB, 0, 0, QString(501, QLatin1Char('e')), bound},
                                           {lineA, 1, 0, "Letter", bound},
                                           {lineA, 0, 0, "Letter", kAccepted},
                                           {lineB, 30000, 10000, QString(500, QLatin1Char('e')), kAccepted}})
        expectWrite(
            "claim_line_assessments",
            [&] { money().assessClaimLineResponsibility(c.line, c.due, c.disputed, c.evidence); }, c.expected);
    EXPECT_EQ(summary().patientDueCents, 30000);
    money().assessClaimLineResponsibility(lineB, 12000, 0, QStringLiteral("Second letter"));
    // The newer assessment replaces the earlier one; added together they would give 42000.
    EXPECT_EQ(summary().patientDueCents, 12000);
    EXPECT_EQ(lastEvent().text("entity"), "claim-line-responsibility");
}

class ClaimAdjustmentTest : public ClaimMoneyTest {
protected:
    // The remittance and the receipt record the same R 600.00 twice, once against the claim line
    // and once against the invoice. Line B is rejected and not assessed, so its whole amount stays
    // under review.
    void SetUp() override {
        ClaimMoneyTest::SetUp();
        answer({approve(60000), reject()});
        remit(lineA, 60000);
        receipt(60000, QStringLiteral("Scheme"), QStringLiteral("payer-remittance:1"));  // R 400.00 under review
    }
};

TEST_F(ClaimAdjustmentTest, AnAdjustmentTakesAtMostWhatIsUnderReviewOncePerKey) {
    EXPECT_EQ(refusal([&] { adjust(0); }), "Enter the authorised amount, scheme reference and evidence.");
    // This is also far above the balance, but it gets the input message: the amount's range is
    // checked before what is under review.
    EXPECT_EQ(refusal([&] { adjust(1000000001); }), "Enter the authorised amount, scheme reference and evidence.");
    EXPECT_EQ(refusal([&] { adjust(40001); }), "Adjustment cannot exceed the amount currently under review.");
    Id first = 0;
    expectWrite(
        "claim_adjustments", [&] { first = adjust(40000); }, kAccepted);
    EXPECT_EQ(lastEvent().text("action"), "adjusted");
    EXPECT_EQ(lastEvent().text("entity_id"), QString::number(first));
    // The 40000 leaves both outstanding and under review and shows as adjusted, while the charged
    // amount keeps its value.
    EXPECT_EQ(figures(summary()), (std::vector<std::int64_t>{100000, 0, 0, 0, 0, 0, 40000}));

    const auto events = rowsIn("audit_events");
    // The replay returns the first id, so the key is looked up before the balance is checked;
    // otherwise a retry would be refused for exceeding zero. It also adds no audit event.
    EXPECT_EQ(adjust(40000), first);  // a replay, though nothing is left under review
    EXPECT_EQ(rowsIn("audit_events"), events);
    EXPECT_EQ(refusal([&] { adjust(40000, QStringLiteral("Another letter")); }),
              "Adjustment key was already used for different evidence.");
    const Id other = claimRow(QStringLiteral("Accepted"));
    // Amount, evidence and key are the same and only the claim differs, so a key is not free for
    // reuse on another claim.
    EXPECT_EQ(refusal([&] {
                  money().recordClaimAdjustment(other, 40000, QStringLiteral("Letter"),
                                                QStringLiteral("claim-adjustment:1:AUTH-9"), QStringLiteral("AUTH-9"));
              }),
              "Adjustment key was already used for different evidence.");
    EXPECT_EQ(refusal([&] { money().recordClaimAdjustment(999, 1, "x", "k", "r"); }), "Claim was not found.");
}

TEST_F(ClaimAdjustmentTest, AClosedMonthRefusesNewAdjustmentsButAnswersReplays) {
    const Id first = adjust(100, QStringLiteral("Letter"));
    // No date is passed to an adjustment. It falls in the month of the test clock, March 2026,
    // which is the one locked here.
    store->database.run(
        "INSERT INTO accounting_period_locks(practice,period,evidence,closed_by,closed_at) "
        "VALUES(?,'2026-03','Closed','admin','')",
        {practice});
    // A new key is needed to reach the lock check, because the old one is answered as a replay
    // even in a closed month.
    EXPECT_EQ(refusal([&] { adjust(100, QStringLiteral("Letter"), QStringLiteral("claim-adjustment:1:AUTH-10")); }),
              "This date belongs to a closed accounting period. Record new activity in an open period and preserve "
              "its original reference.");
    EXPECT_EQ(adjust(100), first);
}

// The amount is well within the balance, so the Reception role is the only ground for refusal.
TEST_F(ClaimAdjustmentTest, ReceptionMayNotAdjustAndLeavesNoTrace) {
    signInAs(QStringLiteral("alice"), test::testPassphrase());
    expectWrite(
        "claim_adjustments", [&] { adjust(100); }, "Your local account does not have access to this action.");
}

// Uses a bare submitted claim with no events, so each test decides which earlier events exist.
class ClaimTimelineTest : public test::ClaimsTest {
protected:
    void SetUp() override {
        ClaimsTest::SetUp();
        claim = claimRow(QStringLiteral("Submitted"));
    }
    // The reference is padded with spaces on purpose; the stored row is later expected to hold
    // "REF-1".
    Id record(const QString& kind, const QString& day, const QString& reason = {},
              const QString& evidence = QStringLiteral("Courier slip")) {
        return ClaimTimeline(*store).recordClaimTimelineEvent(claim, kind, day, QStringLiteral(" REF-1 "), reason,
                                                              evidence);
    }
    Id claim = 0;
};

TEST_F(ClaimTimelineTest, EventsAreCheckedAndAReturnNeedsAnEarlierReceipt) {
    const QString invalid = QStringLiteral("Enter a valid claim event, date and evidence reference.");
    // Dates need two-digit months and no surrounding space, kinds are matched with their letter
    // case, and evidence must be neither blank nor over 500 characters.
    for (const auto& [kind, day, evidence] :
         std::vector<std::tuple<QString, QString, QString>>{{"Received", "2024-2-5", "Slip"},
                                                            {"Received", " 2024-02-05", "Slip"},
                                                            {"received", "2024-02-05", "Slip"},
                                                            {"Received", "2024-02-05", "  "},
                                                            {"Received", "2024-02-05", QString(501, 'e')}})
        EXPECT_EQ(refusal([&] { record(kind, day, {}, evidence); }), invalid) << day.toStdString();
    EXPECT_EQ(refusal([&] { record("Received", "2024-02-05", QString(501, 'r')); }), invalid);
    // Events build on each other: a return needs a receipt and a resubmission needs a return.
    // Neither exists yet, so both are refused.
    EXPECT_EQ(refusal([&] { record("ReturnedForCorrection", "2024-02-05"); }),
              "Record the scheme receipt before the return-for-correction date.");
    EXPECT_EQ(refusal([&] { record("Resubmitted", "2024-02-05"); }),
              "Record the return-for-correction before resubmission.");
    record("Received", "2024-02-05");
    // One day before the receipt is refused, while the same day is accepted just below, so the
    // limit includes the receipt day itself.
    EXPECT_EQ(refusal([&] { record("ReturnedForCorrection", "2024-02-04"); }),
              "Record the scheme receipt before the return-for-correction date.");
    expectWrite(
        "claim_timeline_events", [&] { record("ReturnedForCorrection", "2024-02-05"); }, kAccepted);
    expectWrite(
        "claim_timeline_events", [&] { record("Resubmitted", "2024-02-05"); }, kAccepted);
    const Id settled = record("Settled", "2024-03-01", QString(500, 'r'));
    // The audit action is "claim-" followed by the event's kind, with its letter case kept.
    EXPECT_EQ(lastEvent().text("action"), "claim-Settled");
    const Row row = *store->database.one("SELECT * FROM claim_timeline_events WHERE id=?", {settled});
    EXPECT_EQ(row.text("external_reference"), "REF-1");
    EXPECT_EQ(row.text("recorded_by"), "admin");
    // Even a Settled event leaves the claim's own state alone; the timeline is a record beside it.
    EXPECT_EQ(store->database.scalar("SELECT state FROM claims WHERE id=?", {claim}).text(), "Submitted");
    EXPECT_EQ(
        refusal([&] { ClaimTimeline(*store).recordClaimTimelineEvent(999, "Received", "2024-02-05", {}, {}, "Slip"); }),
        "Claim was not found.");
}

}  // namespace
