/*
 * Drives DebtorRecordsStore through write-off requests, payment arrangements and disputes on an
 * issued invoice, and compares the exact refusal texts, the stored rows and the resulting balance.
 * A write-off goes through two steps, a request and then a decision, and only an approval lowers
 * the balance. Arrangements and disputes are records beside the invoice and leave its money alone.
 * The tests share one fixture whose state lives in the store's database, so the signed-in account
 * and the clock at the time of a call decide who and when is recorded. A second fixture repeats
 * the main paths in a store without accounts.
 */
#include "billing/billing_fixture.h"
#include "billing/debtor_records_store.h"
#include "store/permissions.h"

namespace qb::test {
namespace {

// Shared by all the invalid requests below: the text does not tell which of the values was wrong.
const QString kCheck = QStringLiteral("Check the invoice, amount, reason and write-off evidence.");
const QString kNoAccess = QStringLiteral("Your local account does not have access to this action.");

// An issued invoice of R200.00 that the patient owes in full, a Billing user and a second Administrator.
class DebtorRecords : public BillingTest {
protected:
    // The base SetUp() must run first, because the invoice and both accounts need the store and
    // practice it prepares. The base's own administrator, "admin", stays signed in afterwards, so
    // a test that never calls signInAs() acts as that account.
    void SetUp() override {
        BillingTest::SetUp();
        invoice = addInvoice({{1, 20000}}, 0, 1);
        addAccount(*store, QStringLiteral("bongi"), role::billing, {practice});
        addAccount(*store, QStringLiteral("owner"), role::administrator, {practice});
    }
    // Builds a new object over the same store for each call, so anything one step leaves for the
    // next has to come back out of the database.
    DebtorRecordsStore records() { return DebtorRecordsStore(*store); }
    // A zero in `on` stands for the fixture's invoice, since a default argument cannot name a
    // non-static member. The texts are valid, so a refusal here comes from the amount, the invoice
    // or the account.
    Id request(std::int64_t cents, Id on = 0) {
        return records().requestDebtorWriteoff(practice, on ? on : invoice, cents, QStringLiteral("Hardship"),
                                               QStringLiteral("Letter 12"));
    }
    void decide(Id id, bool approve, const QString& evidence = QStringLiteral("Owner reviewed letter")) {
        records().decideDebtorWriteoff(practice, id, approve, evidence);
    }
    Id invoice = 0;
};

// Follows one request from creation to its final decision: 20000 cents owed, 15000 requested, 5000
// left after the approval.
TEST_F(DebtorRecords, AnApprovalByAnotherAdministratorLowersTheBalanceOnce) {
    signInAs(QStringLiteral("bongi"), testPassphrase());
    const Id id = request(15000);
    // A pending request must not touch the balance yet.
    EXPECT_EQ(billing().invoiceBalance(invoice), 20000);
    // The Billing role may ask for a write-off but not decide on it. The refused attempt has to
    // leave the request pending, or the owner's approval below would fail as already decided.
    EXPECT_EQ(refusal([&] { decide(id, true); }), kNoAccess);
    signInAs(QStringLiteral("owner"), testPassphrase());
    decide(id, true);
    EXPECT_EQ(billing().invoiceBalance(invoice), 5000);
    const Rows listed = records().debtorWriteoffRequests(practice, invoice);
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0].text(QStringLiteral("requested_by")), QStringLiteral("bongi"));
    // This is the day of the fixture's clock, not of the machine running the test.
    EXPECT_EQ(listed[0].text(QStringLiteral("requested_on")), QStringLiteral("2026-03-02"));
    EXPECT_EQ(listed[0].text(QStringLiteral("decision_status")), QStringLiteral("Approved"));
    EXPECT_EQ(listed[0].text(QStringLiteral("decision_evidence")), QStringLiteral("Owner reviewed letter"));
    EXPECT_EQ(listed[0].text(QStringLiteral("decided_by")), QStringLiteral("owner"));
    EXPECT_EQ(lastEvent().text(QStringLiteral("action")), QStringLiteral("approved"));
    // A decision is final, so even the opposite answer from the same administrator is refused.
    EXPECT_EQ(refusal([&] { decide(id, false); }), QStringLiteral("This write-off request was already decided."));
}

// Both requests are accepted although together they ask for 30000 of the 20000 owed: pending
// requests reserve nothing. The limit is therefore tested again at approval, where the first takes
// 15000 and leaves 5000, too little for the second.
TEST_F(DebtorRecords, TheRequesterMayDeclineButNotApproveAndApprovalsRecheckTheShare) {
    const Id first = request(15000);
    const Id second = request(15000);
    // "admin" made both requests, so being an administrator is not enough to approve them.
    EXPECT_EQ(refusal([&] { decide(first, true); }),
              QStringLiteral("A different administrator must approve the requested write-off."));
    signInAs(QStringLiteral("owner"), testPassphrase());
    decide(first, true);
    EXPECT_EQ(refusal([&] { decide(second, true); }),
              QStringLiteral("The remaining invoice balance is lower than the requested write-off."));
    // Back to the requester: declining needs no second administrator, and the refused approval has
    // left this request undecided.
    signInAs(QStringLiteral("admin"), adminPassphrase());
    decide(second, false);
    // The list starts with the newest request, so index 0 is the second one.
    EXPECT_EQ(records().debtorWriteoffRequests(practice, invoice)[0].text(QStringLiteral("decision_status")),
              QStringLiteral("Declined"));
    EXPECT_EQ(billing().invoiceBalance(invoice), 5000);
}

TEST_F(DebtorRecords, ARequestNeedsAnIssuedInvoiceWithinThePatientShareAndItsTexts) {
    // Without an invoice number the fixture leaves the invoice a draft, which cannot be written
    // off.
    const Id draft = addInvoice({{1, 5000}});
    // Under scheme review the patient's share is 0.
    const Id claimed = addInvoice({{1, 5000}}, 0, 2);
    // The claim line covers the full 5000, so even the 1 cent requested in the table below is more
    // than the patient owes.
    addClaimLine(addClaim(claimed, utcNow()), 5000);
    struct Case {
        Id invoice;
        std::int64_t cents;
        QString reason;
        QString evidence;
    };
    // Each row breaks a single rule: one cent above the share, a zero amount, a draft, a share of
    // 0, a reason of 501 characters, a blank reason and evidence of 1001 characters.
    const Case cases[] = {
        {invoice, 20001, "Hardship", "Letter"},
        {invoice, 0, "Hardship", "Letter"},
        {draft, 100, "Hardship", "Letter"},
        {claimed, 1, "Hardship", "Letter"},
        {invoice, 100, QString(501, 'r'), "Letter"},
        {invoice, 100, "  ", "Letter"},
        {invoice, 100, "Hardship", QString(1001, 'e')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal([&] { records().requestDebtorWriteoff(practice, c.invoice, c.cents, c.reason, c.evidence); }),
                  kCheck)
            << c.cents;
    // Refusals must store nothing. The decision on id 1 further down also counts on this, as the
    // next request has to be the table's first row.
    EXPECT_EQ(rowCount(QStringLiteral("debtor_writeoff_requests")), 0);
    // The largest accepted values, each one below a refused row above: the whole 20000, 500
    // characters of reason and 1000 of evidence.
    records().requestDebtorWriteoff(practice, invoice, 20000, QString(500, 'r'), QString(1000, 'e'));
    // An unknown id and blank evidence get the same text. Both calls decline, which keeps the rule
    // about a different administrator out of the result.
    EXPECT_EQ(refusal([&] { decide(99, false); }),
              QStringLiteral("Select a pending write-off and enter decision evidence."));
    EXPECT_EQ(refusal([&] { decide(1, false, QStringLiteral(" ")); }),
              QStringLiteral("Select a pending write-off and enter decision evidence."));
}

TEST_F(DebtorRecords, DecisionsNeedTodayInAnOpenMonth) {
    // Requested while March is still open, so that the lock added next can only affect the
    // decision.
    const Id id = request(100);
    // Closes 2026-03, the month the fixture's clock stands in, by writing the lock row directly.
    store->database.run(QStringLiteral("INSERT INTO accounting_period_locks(practice,period,evidence,closed_by,"
                                       "closed_at) VALUES(?,'2026-03','Reconciled','admin',?)"),
                        {practice, utcNow()});
    // Even a decline, which moves no money, counts as new activity and needs an open month.
    EXPECT_EQ(refusal([&] { decide(id, false); }),
              QStringLiteral("This date belongs to a closed accounting period. Record new activity in an open period "
                             "and preserve its original reference."));
    EXPECT_EQ(rowCount(QStringLiteral("debtor_writeoff_decisions")), 0);
}

using PaymentArrangements = DebtorRecords;

// The alias gives this test a suite name of its own while it runs on the same fixture and invoice.
TEST_F(PaymentArrangements, RecordsTheScheduleWithinTheWholeBalanceAndChangesNoMoney) {
    // The scheme's expected part counts: an invoice awaiting its claim may be arranged in full.
    addClaimLine(addClaim(invoice, utcNow()), 20000);
    // Leaves only the values under test to the caller; the default evidence is valid.
    const auto arrange = [&](std::int64_t cents, std::int64_t count, const QString& firstDue, std::int64_t cadence,
                             const QString& evidence = QStringLiteral("Phoned 2 March")) {
        return records().recordDebtorPaymentArrangement(practice, invoice,
                                                        {.totalCents = cents,
                                                         .installmentCount = count,
                                                         .firstDueDay = firstDue,
                                                         .cadenceDays = cadence,
                                                         .agreementEvidence = evidence});
    };
    const QString refused = QStringLiteral(
        "Check the invoice, agreed amount, installment count, first due date, cadence and agreement evidence.");
    struct Case {
        std::int64_t cents, count;
        const char* firstDue;
        std::int64_t cadence;
        const char* evidence;
    };
    // One wrong value per row: the amount above the balance or zero, the count outside 1 to 36,
    // the cadence outside 1 to 90 days, a date with a trailing space, and blank evidence. The date
    // is not trimmed: 2025-07-01 without the space is accepted below.
    const Case cases[] = {{20001, 3, "2026-03-02", 30, "Phoned"}, {0, 3, "2026-03-02", 30, "Phoned"},
                          {100, 37, "2026-03-02", 30, "Phoned"},  {100, 0, "2026-03-02", 30, "Phoned"},
                          {100, 3, "2026-03-02", 91, "Phoned"},   {100, 3, "2026-03-02", 0, "Phoned"},
                          {100, 3, "2025-07-01 ", 30, "Phoned"},  {100, 3, "2026-03-02", 30, " "}};
    for (const Case& c : cases)
        EXPECT_EQ(refusal([&] {
                      arrange(c.cents, c.count, QString::fromLatin1(c.firstDue), c.cadence,
                              QString::fromLatin1(c.evidence));
                  }),
                  refused)
            << c.cents << " " << c.count << " " << c.cadence;
    // Takes the upper limits together, 36 installments and 90 days, with a first due date that is
    // already past.
    const Id whole = arrange(20000, 36, QStringLiteral("2025-07-01"), 90);
    // A second arrangement is accepted although the first already covers the whole balance, so
    // arrangements do not count against each other.
    const Id other = arrange(30, 3, QStringLiteral("2026-03-02"), 30);
    EXPECT_EQ(billing().invoiceBalance(invoice), 20000);
    const Rows listed = records().debtorPaymentArrangements(practice, invoice);
    ASSERT_EQ(listed.size(), 2U);
    // Newest first, which puts the 36-installment arrangement at index 1 here and after its
    // cancellation.
    EXPECT_EQ(listed[0].integer(QStringLiteral("id")), other);
    EXPECT_EQ(listed[1].integer(QStringLiteral("installment_count")), 36);
    // An arrangement has an empty status until it is cancelled.
    EXPECT_EQ(listed[1].text(QStringLiteral("decision_status")), QString());

    records().cancelDebtorPaymentArrangement(practice, whole, QStringLiteral("Patient paid in full"));
    EXPECT_EQ(records().debtorPaymentArrangements(practice, invoice)[1].text(QStringLiteral("decision_status")),
              QStringLiteral("Cancelled"));
    EXPECT_EQ(refusal([&] { records().cancelDebtorPaymentArrangement(practice, whole, QStringLiteral("Again")); }),
              QStringLiteral("This arrangement is already cancelled."));
    // The first pair spells out its type so that the second can remain a bare brace list. It tries
    // blank evidence on an arrangement that is still active, then an id that does not exist.
    for (const auto& [id, evidence] : {std::pair<Id, QString>{other, " "}, {99, "Paid"}})
        EXPECT_EQ(refusal([&] { records().cancelDebtorPaymentArrangement(practice, id, evidence); }),
                  QStringLiteral("Select an arrangement and enter cancellation evidence."));
    EXPECT_EQ(billing().invoiceBalance(invoice), 20000);
}

using Disputes = DebtorRecords;

// Open disputes add up against the patient's share. With 20000 owed, 20001 is too much, 20000 fits
// exactly, and after that not even 1 cent is left to dispute.
TEST_F(Disputes, TakeAtMostTheUndisputedPatientShare) {
    // The spaces around the reason are deliberate: the stored text is expected without them.
    const auto dispute = [&](std::int64_t cents) {
        return records().recordDebtorDispute(practice, {.invoice = invoice,
                                                        .amountCents = cents,
                                                        .reason = QStringLiteral(" Fee too high "),
                                                        .owner = QStringLiteral("admin"),
                                                        .nextAction = QStringLiteral("Call patient"),
                                                        .nextActionOn = QStringLiteral("2026-03-09")});
    };
    const QString exceeds = QStringLiteral("The disputed amount exceeds the open patient balance.");
    EXPECT_EQ(refusal([&] { dispute(20001); }), exceeds);
    const Id id = dispute(20000);
    EXPECT_EQ(refusal([&] { dispute(1); }), exceeds);
    const Row row = records().debtorDisputes(practice, invoice)[0];
    EXPECT_EQ(row.integer(QStringLiteral("id")), id);
    EXPECT_EQ(row.text(QStringLiteral("reason")), QStringLiteral("Fee too high"));
    EXPECT_EQ(row.text(QStringLiteral("status")), QStringLiteral("Open"));
    // Local time of the practice (UTC+2), without a zone.
    EXPECT_EQ(row.text(QStringLiteral("created_at")), QStringLiteral("2026-03-02T09:00:00.000"));
    EXPECT_EQ(lastEvent().text(QStringLiteral("entity")), QStringLiteral("debtor-dispute"));
}

TEST_F(Disputes, RefuseIncompleteRecordsAndInvoicesOutsideThePractice) {
    const QString incomplete =
        QStringLiteral("Enter a positive disputed amount, reason, owner, next action and valid dates.");
    // A valid record that the cases copy, so each refusal comes from the one thing changed in its
    // copy.
    const DebtorDisputeDetails good{.invoice = invoice,
                                    .amountCents = 100,
                                    .reason = QStringLiteral("Fee"),
                                    .owner = QStringLiteral("admin"),
                                    .nextAction = QStringLiteral("Call"),
                                    .nextActionOn = QStringLiteral("2026-03-09")};
    std::vector<DebtorDisputeDetails> cases(7, good);
    // A promise needs both its day and its amount. The first two cases give only one of them, and
    // the third gives a day with an amount of 0.
    cases[0].promiseDay = QStringLiteral("2026-03-20");
    cases[1].promiseAmountCents = 100;
    cases[2].promiseDay = QStringLiteral("2026-03-20");
    cases[2].promiseAmountCents = 0;
    // The leading space alone makes this date invalid, as dates are matched without trimming.
    cases[3].nextActionOn = QStringLiteral(" 2025-06-02");
    cases[4].owner = QStringLiteral("  ");
    cases[5].amountCents = 0;
    // Has the form of a date, but February has no 30th day.
    cases[6].promiseDay = QStringLiteral("2026-02-30");
    cases[6].promiseAmountCents = 100;
    for (const DebtorDisputeDetails& c : cases)
        EXPECT_EQ(refusal([&] { records().recordDebtorDispute(practice, c); }), incomplete);
    DebtorDisputeDetails draft = good;
    draft.invoice = addInvoice({{1, 100}});
    EXPECT_EQ(refusal([&] { records().recordDebtorDispute(practice, draft); }),
              QStringLiteral("Choose an issued invoice in this practice."));
    // Listing the disputes of an unknown invoice is refused instead of returning an empty list.
    EXPECT_EQ(refusal([&] { records().debtorDisputes(practice, 999); }),
              QStringLiteral("Invoice not found in this practice."));
    EXPECT_EQ(rowCount(QStringLiteral("debtor_disputes")), 0);
    // Day and amount together are accepted, and the promised 5000 may exceed the disputed 100.
    DebtorDisputeDetails promised = good;
    promised.promiseDay = QStringLiteral("2026-03-20");
    promised.promiseAmountCents = 5000;
    records().recordDebtorDispute(practice, promised);
    // Reads the amount itself rather than a number of rows, which works because this is the
    // table's only dispute.
    EXPECT_EQ(count(QStringLiteral("SELECT promise_amount_cents FROM debtor_disputes")), 5000);
}

// A day's figure reflects its end. The dispute is opened on 1 March and resolved on 2 March at
// 10:00, so 1 March still shows 5000 disputed and 2 March shows 0.
TEST_F(Disputes, AResolvedDisputeCountsUntilTheDayBeforeItsResolution) {
    // Moves the clock back from the fixture's 2 March so that opening and resolution fall on
    // different days.
    clock.setLocal(QStringLiteral("2026-03-01T16:00"));
    const Id id = records().recordDebtorDispute(practice, {.invoice = invoice,
                                                           .amountCents = 5000,
                                                           .reason = QStringLiteral("Fee"),
                                                           .owner = QStringLiteral("admin"),
                                                           .nextAction = QStringLiteral("Call"),
                                                           .nextActionOn = QStringLiteral("2026-03-09")});
    clock.setLocal(QStringLiteral("2026-03-02T10:00"));
    // The refusal must leave the dispute open, since the next call resolves it.
    EXPECT_EQ(refusal([&] { records().resolveDebtorDispute(practice, id, QStringLiteral(" ")); }),
              QStringLiteral("Enter resolution evidence."));
    records().resolveDebtorDispute(practice, id, QStringLiteral("Credit note agreed"));
    // A resolved dispute is no longer found as an open one, so its first evidence stays.
    EXPECT_EQ(refusal([&] { records().resolveDebtorDispute(practice, id, QStringLiteral("Again")); }),
              QStringLiteral("Open dispute not found."));
    const Row row = records().debtorDisputes(practice, invoice)[0];
    EXPECT_EQ(row.text(QStringLiteral("resolved_at")), QStringLiteral("2026-03-02T10:00:00.000"));
    EXPECT_EQ(row.text(QStringLiteral("resolved_by")), QStringLiteral("admin"));
    EXPECT_EQ(billing().invoiceResponsibilityAsAt(invoice, QStringLiteral("2026-03-01")).disputedCents, 5000);
    EXPECT_EQ(billing().invoiceResponsibilityAsAt(invoice, QStringLiteral("2026-03-02")).disputedCents, 0);
}

// Before the first local account: everyone may act, as "workstation", and may approve its own request.
class DebtorRecordsBeforeAccounts : public StoreTest {
protected:
    // Builds the patient, encounter and invoice itself, as this fixture has no BillingTest beneath
    // it and no account to sign in with.
    void SetUp() override {
        StoreTest::SetUp();
        practice = addPracticeRow(*store, QStringLiteral("Solo practice"));
        const Id file = store->registerPatient(
            practice, {.name = QStringLiteral("Sipho Dube"), .dob = QStringLiteral("1970-01-01")}, false);
        store->database.run(QStringLiteral("INSERT INTO encounters(practice,file,service_day,practitioner,created_at) "
                                           "VALUES(?,?,'2026-03-02','Dr Naidoo',?)"),
                            {practice, file, utcNow()});
        // lastInsertRowId() supplies the encounter's id here, so no other insert may come between
        // these two statements.
        store->database.run(QStringLiteral("INSERT INTO invoices(practice,file,encounter_id,number,issued_at) "
                                           "VALUES(?,?,?,1,'')"),
                            {practice, file, store->database.lastInsertRowId()});
        // Must be read before the line is inserted, which would replace the last row id.
        invoice = store->database.lastInsertRowId();
        store->database.run(QStringLiteral("INSERT INTO invoice_lines(invoice_id,description,units,unit_cents) "
                                           "VALUES(?,'Consultation',1,20000)"),
                            {invoice});
        // Issuing comes last, once the invoice has its line of 20000 cents.
        store->database.run(QStringLiteral("UPDATE invoices SET state='Issued', issued_at=?, issued_on=? WHERE id=?"),
                            {utcNow(), localToday(), invoice});
    }
    // As a member it exists before SetUp() runs, which already asks for utcNow() and localToday().
    TestClock clock{QStringLiteral("2026-03-02T07:00:00Z")};
    Id practice = 0;
    Id invoice = 0;
};

TEST_F(DebtorRecordsBeforeAccounts, TheWorkstationRecordsAndApprovesItsOwnRequest) {
    DebtorRecordsStore records(*store);
    const Id id =
        records.requestDebtorWriteoff(practice, invoice, 5000, QStringLiteral("Small"), QStringLiteral("Note"));
    // The same actor requests and approves, which the store refuses once accounts exist.
    records.decideDebtorWriteoff(practice, id, true, QStringLiteral("Owner"));
    const Row request = records.debtorWriteoffRequests(practice, invoice)[0];
    EXPECT_EQ(request.text(QStringLiteral("requested_by")), QStringLiteral("workstation"));
    EXPECT_EQ(request.text(QStringLiteral("decided_by")), QStringLiteral("workstation"));
    // The owner is plain text here: no account called "Front desk" is set up.
    const Id dispute = records.recordDebtorDispute(practice, {.invoice = invoice,
                                                              .amountCents = 100,
                                                              .reason = QStringLiteral("Fee"),
                                                              .owner = QStringLiteral("Front desk"),
                                                              .nextAction = QStringLiteral("Call"),
                                                              .nextActionOn = QStringLiteral("2026-03-09")});
    records.resolveDebtorDispute(practice, dispute, QStringLiteral("Settled"));
    const Row row = records.debtorDisputes(practice, invoice)[0];
    EXPECT_EQ(row.text(QStringLiteral("created_by")), QStringLiteral("workstation"));
    EXPECT_EQ(row.text(QStringLiteral("resolved_by")), QStringLiteral("workstation"));
}

}  // namespace
}  // namespace qb::test
