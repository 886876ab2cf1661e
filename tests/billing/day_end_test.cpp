/*
 * Writes billing rows straight into the store's database and checks what DayEndStore makes of
 * them: the day's summary, the records behind its figures, the cash-up and the CSV export. The
 * fixtures build on each other: DayEnd supplies row writers and shorthands, Cashup adds takings in
 * SetUp(), and DayEndCsv adds a document folder. Summary tests ask for the same figures again
 * through records(), so totals and lists have to agree. The tests' current time falls on kToday,
 * which is why new audit events count for that day.
 */
#include "billing/billing_fixture.h"
#include "billing/day_end_store.h"
#include "billing/document_folder.h"
#include "store/permissions.h"

#include <QFile>
#include <limits>

namespace qb::test {
namespace {

const QString kToday = QStringLiteral("2026-03-02");
// Used to put expected cash exactly at the 64-bit limit and one cent past it.
constexpr std::int64_t kMostCents = std::numeric_limits<std::int64_t>::max();

// The practice's day of 2026-03-02 (UTC+2), with rows written as their own operations would leave them.
class DayEnd : public BillingTest {
protected:
    // Each call makes a new DayEndStore over the shared store, so whatever carries over between
    // calls, such as a closed cash-up, is held by the store and not by this object.
    DayEndStore dayEnd() { return DayEndStore(*store); }
    DayEndSummary summary(const QString& day = kToday) { return dayEnd().dayEndSummary(practice, day); }
    std::vector<DayEndRecord> records(const DayEndSelection& selection, const QString& day = kToday) {
        return dayEnd().dayEndRecords(practice, day, selection);
    }
    // Writes the row directly, so a test can choose an earlier day freely. 08:00 UTC is 10:00 at
    // UTC+2, which keeps received_at on the same date as received_day. The returned row id is what
    // refund() takes.
    Id receipt(const QString& method, std::int64_t cents, const QString& day = kToday,
               const QString& source = QStringLiteral("Patient")) {
        store->database.run(QStringLiteral("INSERT INTO receipts(practice,file,amount_cents,method,reference,"
                                           "operation_key,received_day,received_at,source,payer_name) "
                                           "VALUES(?,?,?,?,'REF',?,?,?,?,'Thandi')"),
                            {practice, file, cents, method, QStringLiteral("r-%1").arg(++_keys), day,
                             day + QStringLiteral("T08:00:00.000Z"), source});
        return store->database.lastInsertRowId();
    }
    // The UTC instant and the local day are separate arguments, so a test can put them on
    // different dates.
    void refund(Id ofReceipt, std::int64_t cents, const QString& at, const QString& on) {
        store->database.run(QStringLiteral("INSERT INTO refunds(receipt_id,amount_cents,reason,operation_key,"
                                           "refunded_at,refunded_on) VALUES(?,?,'Overpaid',?,?,?)"),
                            {ofReceipt, cents, QStringLiteral("f-%1").arg(++_keys), at, on});
    }
    // A claim of its own issued invoice.
    Id claim(const QString& serviceDay, const QString& deadline, const QString& state) {
        // These numbers start at 101, clear of the small invoice numbers the tests give by hand.
        const Id invoice = addInvoice({{1, 1000}}, 0, ++_numbers);
        // Practice, file and encounter are selected from the invoice row itself, so a claim cannot
        // disagree with its invoice. The last bound value picks that row; the four before it fill
        // the question marks of the select list in order.
        store->database.run(
            QStringLiteral("INSERT INTO claims(practice,file,invoice_id,encounter_id,scheme,plan,member_number,"
                           "dependant_code,service_day,deadline,state,external_reference,created_at) SELECT practice,"
                           "file,id,encounter_id,'Acme Health','Core','1','00',?,?,?,'EXT-9',? FROM invoices WHERE "
                           "id=?"),
            {serviceDay, deadline, state, utcNow(), invoice});
        return store->database.lastInsertRowId();
    }
    // Branch and practitioner sit on the visit, not on the invoice. Changing the encounter
    // therefore moves both the visit and its invoice to another group.
    void setBranch(Id invoice, const QString& branch, const QString& practitioner) {
        store->database.run(QStringLiteral("UPDATE encounters SET branch_name=?, practitioner=? WHERE id=(SELECT "
                                           "encounter_id FROM invoices WHERE id=?)"),
                            {branch, practitioner, invoice});
    }
    // Receipts and refunds share this counter and differ in their r- or f- prefix, so no operation
    // key repeats within a test.
    std::int64_t _keys = 0;
    std::int64_t _numbers = 100;
};

TEST_F(DayEnd, CountsTheDaysVisitsInvoicesAndTheirGroupingsWithEmptyNamesUnassigned) {
    // 2 × 10000 is 20000, and the rate of 1500 (15 %) adds 3000, which gives the 23000 expected
    // below. The next invoice has no lines: it is worth 0 but still counts as issued.
    const Id withLines = addInvoice({{2, 10000}}, 1500, 1);
    const Id withoutLines = addInvoice({}, 0, 2);
    setBranch(withLines, QStringLiteral("Rosebank"), QStringLiteral("Dr Naidoo"));
    setBranch(withoutLines, QString(), QStringLiteral("Dr Adams"));
    addInvoice({{1, 5000}});  // a draft: its visit is unbilled
    const DayEndSummary day = summary();
    EXPECT_EQ(day.day, kToday);
    EXPECT_EQ(day.encounters, 3);
    EXPECT_EQ(day.invoicesIssued, 2);
    EXPECT_EQ(day.invoiceValueCents, 23000);
    EXPECT_EQ(day.unbilledEncounters, 1);
    ASSERT_EQ(day.invoicesByBranch.size(), 2U);
    EXPECT_EQ(day.invoicesByBranch[0].label, QStringLiteral("Rosebank"));
    EXPECT_EQ(day.invoicesByBranch[0].cents, 23000);
    // An invoice without a branch is grouped under this label and not dropped, so the groups still
    // add up to the two invoices issued.
    EXPECT_EQ(day.invoicesByBranch[1].label, QStringLiteral("Unassigned"));
    EXPECT_EQ(day.invoicesByBranch[1].count, 1);
    EXPECT_EQ(day.invoicesByBranch[1].cents, 0);
    ASSERT_EQ(day.encountersByBranch.size(), 2U);
    EXPECT_EQ(day.encountersByBranch[0].label, QStringLiteral("Rosebank"));
    EXPECT_EQ(day.encountersByBranch[1].label, QStringLiteral("Unassigned"));
    // These are the visit whose branch was emptied and the draft's visit, which was never given
    // one.
    EXPECT_EQ(day.encountersByBranch[1].count, 2);
    ASSERT_EQ(day.encountersByPractitioner.size(), 2U);
    EXPECT_EQ(day.encountersByPractitioner[0].label, QStringLiteral("Dr Adams"));
    EXPECT_EQ(day.encountersByPractitioner[1].count, 2);

    // The label shown in the summary also works as the filter: "Unassigned" finds the rows with an
    // empty branch, while the detail prints the empty name as it is stored.
    const auto unassigned = records(
        {.section = "Encounters", .groupBy = QStringLiteral("branch"), .groupLabel = QStringLiteral("Unassigned")});
    ASSERT_EQ(unassigned.size(), 2U);
    EXPECT_EQ(unassigned[0].detail, QStringLiteral("Thandi Mokoena · Dr Adams · branch "));
    // A visit has no amount at all, unlike the invoice without lines below, whose amount is
    // present and 0.
    EXPECT_FALSE(unassigned[0].amountCents);
    const auto invoices = records({.section = "Invoices"});
    ASSERT_EQ(invoices.size(), 2U);
    EXPECT_EQ(invoices[0].title, QStringLiteral("1"));
    EXPECT_EQ(invoices[0].detail, QStringLiteral("Thandi Mokoena · Dr Naidoo · branch Rosebank"));
    EXPECT_EQ(invoices[0].amountCents, 23000);
    EXPECT_EQ(invoices[1].amountCents, 0);
    EXPECT_EQ(records({.section = "Unbilled encounters"}).size(), 1U);
    EXPECT_EQ(records({.section = "Invoices",
                       .groupBy = QStringLiteral("practitioner"),
                       .groupLabel = QStringLiteral("Dr Adams")})
                  .size(),
              1U);
}

// 22:30 UTC on 1 March is 00:30 on 2 March at UTC+2. The credit note is given only that instant
// and counts on the 1st; the refund also carries its local day and counts on the 2nd.
TEST_F(DayEnd, CreditNotesCountOnTheirUtcDayAndRefundsOnTheirLocalDay) {
    const Id invoice = addInvoice({{1, 20000}}, 0, 1);
    addCreditNote(invoice, {{1, 15000}}, 1000, QStringLiteral("2026-03-01T22:30:00.000Z"));
    // The receipt is from February, which shows that a refund counts on its own day and not on
    // that of the money it returns.
    const Id cash = receipt(QStringLiteral("Cash"), 20000, QStringLiteral("2026-02-27"));
    refund(cash, 15000, QStringLiteral("2026-03-01T22:30:00.000Z"), kToday);

    // 15000 plus 10 % is 16500. The summary gives credits and refunds as positive sums, while
    // their records below carry a minus sign.
    EXPECT_EQ(summary(QStringLiteral("2026-03-01")).creditValueCents, 16500);
    EXPECT_EQ(summary().creditValueCents, 0);
    EXPECT_TRUE(summary(QStringLiteral("2026-03-01")).refundsByMethod.empty());
    EXPECT_EQ(summary().refundsByMethod, (CashupAmounts{{"Cash", 15000}}));
    const auto notes = records({.section = "Credit notes"}, QStringLiteral("2026-03-01"));
    ASSERT_EQ(notes.size(), 1U);
    EXPECT_EQ(notes[0].title, QStringLiteral("Credit note CN-1"));
    EXPECT_EQ(notes[0].detail, QStringLiteral("Thandi Mokoena · Original invoice 1 · Overcharged"));
    EXPECT_EQ(notes[0].amountCents, -16500);
    const auto refunds = records({.section = "Refunds", .method = QStringLiteral("Cash")});
    ASSERT_EQ(refunds.size(), 1U);
    EXPECT_EQ(refunds[0].detail, QStringLiteral("Cash · Thandi · Overpaid"));
    EXPECT_EQ(refunds[0].amountCents, -15000);
    EXPECT_TRUE(records({.section = "Refunds", .method = QStringLiteral("Card")}).empty());
}

// A scheme's payment is counted under its method like a patient's; the source appears only in the
// record's detail. The 700 received the day before stays out of both the totals and the list.
TEST_F(DayEnd, ReceiptsCountByMethodSchemeReceiptsIncluded) {
    receipt(QStringLiteral("Cash"), 5000);
    receipt(QStringLiteral("EFT"), 12000, kToday, QStringLiteral("Scheme"));
    receipt(QStringLiteral("Cash"), 700, QStringLiteral("2026-03-01"));
    EXPECT_EQ(summary().receiptsByMethod, (CashupAmounts{{"Cash", 5000}, {"EFT", 12000}}));
    const auto eft = records({.section = "Receipts", .method = QStringLiteral("EFT")});
    ASSERT_EQ(eft.size(), 1U);
    EXPECT_EQ(eft[0].detail, QStringLiteral("EFT · Scheme · Thandi · REF"));
    EXPECT_EQ(eft[0].amountCents, 12000);
    EXPECT_EQ(records({.section = "Receipts"}).size(), 2U);
}

// An approval is overdue while the claim is still Unknown and its deadline lies before the day. A
// deadline on the day itself is not late yet, and an Accepted claim is not counted although its
// deadline passed in February.
TEST_F(DayEnd, ClaimsRejectedOnTheDayAndApprovalsPastTheirDeadline) {
    const Id overdue = claim(QStringLiteral("2026-01-10"), QStringLiteral("2026-03-01"), QStringLiteral("Unknown"));
    claim(QStringLiteral("2026-01-10"), kToday, QStringLiteral("Unknown"));
    claim(QStringLiteral("2026-01-10"), QStringLiteral("2026-02-01"), QStringLiteral("Accepted"));
    const Id rejected = claim(kToday, QStringLiteral("2026-06-30"), QStringLiteral("Rejected"));
    const DayEndSummary day = summary();
    EXPECT_EQ(day.overdueClaimApprovals, 1);
    EXPECT_EQ(day.rejectedClaims, 1);
    const auto late = records({.section = "Overdue approvals"});
    ASSERT_EQ(late.size(), 1U);
    EXPECT_EQ(late[0].title, QStringLiteral("Claim #%1").arg(overdue));
    EXPECT_EQ(late[0].detail, QStringLiteral("Thandi Mokoena · Acme Health · deadline 2026-03-01"));
    EXPECT_EQ(late[0].amountCents, 0);
    const auto refused = records({.section = "Rejected claims"});
    ASSERT_EQ(refused.size(), 1U);
    EXPECT_EQ(refused[0].title, QStringLiteral("Claim #%1").arg(rejected));
    EXPECT_EQ(refused[0].detail, QStringLiteral("Thandi Mokoena · Acme Health · EXT-9"));
}

TEST_F(DayEnd, NoShowsAndActivityListTheirRows) {
    // Start and finish are minutes since midnight: 545 is 9 × 60 + 5, shown below as 09:05.
    store->database.run(QStringLiteral("INSERT INTO appointments(practice,file,day,start,finish,practitioner,room,"
                                       "branch_name,status) VALUES(?,?,?,545,560,'Dr Naidoo','Room 1','Rosebank',"
                                       "'NoShow')"),
                        {practice, file, kToday});
    const DayEndSummary day = summary();
    EXPECT_EQ(day.noShows, 1);
    const auto shows = records({.section = "No-shows"});
    ASSERT_EQ(shows.size(), 1U);
    EXPECT_EQ(shows[0].detail, QStringLiteral("Thandi Mokoena · 09:05 · Dr Naidoo · Rosebank"));
    // The patient's registration this morning.
    ASSERT_FALSE(day.activityByUser.empty());
    EXPECT_EQ(day.activityByUser[0].label, QStringLiteral("admin"));
    const auto activity =
        records({.section = "Activity", .groupBy = QStringLiteral("user"), .groupLabel = QStringLiteral("admin")});
    // Compared with the summary and not with a fixed number, because the fixture's own actions
    // also leave audit events.
    EXPECT_EQ(std::int64_t(activity.size()), day.activityByUser[0].count);
    EXPECT_EQ(activity[0].detail, QStringLiteral("admin"));
    EXPECT_TRUE(
        records({.section = "Activity", .groupBy = QStringLiteral("user"), .groupLabel = QStringLiteral("alice")})
            .empty());
}

// The refused groupings are real ones used with the wrong section: user belongs to Activity and
// branch to Encounters. 2026-02-30 is well formed but not in the calendar, and 2026-3-02 further
// down is refused for its missing zero.
TEST_F(DayEnd, RefusesABadDayAGroupingThatDoesNotFitAndAnUnknownSection) {
    struct Case {
        DayEndSelection selection;
        const char* day;
        const char* sentence;
    };
    const Case cases[] = {
        {{.section = "Encounters", .groupBy = QStringLiteral("user"), .groupLabel = QStringLiteral("admin")},
         "2026-03-02",
         "This report cannot use that grouping."},
        {{.section = "Receipts", .groupBy = QStringLiteral("branch"), .groupLabel = QStringLiteral("Rosebank")},
         "2026-03-02",
         "This report cannot use that grouping."},
        {{.section = "Payments"}, "2026-03-02", "Unknown day-end report section."},
        {{.section = "Encounters"}, "2026-02-30", "Enter a valid day-end report date."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal([&] { records(c.selection, QString::fromLatin1(c.day)); }), c.sentence) << c.sentence;
    expectUserError([&] { summary(QStringLiteral("2026-3-02")); },
                    QStringLiteral("Enter a valid day-end report date."));
    // The method narrows only receipts and refunds.
    addInvoice({{1, 100}}, 0, 1);
    EXPECT_EQ(records({.section = "Encounters", .method = QStringLiteral("Cash")}).size(), 1U);

    // Every call after this runs as alice, so checks that need access to the reports have to come
    // before it.
    signInAs(QStringLiteral("alice"), testPassphrase());
    EXPECT_EQ(refusal([&] { summary(); }), QStringLiteral("Your local account does not have access to this action."));
    EXPECT_EQ(refusal([&] { dayEnd().cashupExpected(practice, kToday); }),
              QStringLiteral("Your local account does not have access to this action."));
}

// Cash 500.00 and 200.00 and Card 300.00 today; 50.00 refunded today of an earlier cash receipt.
class Cashup : public DayEnd {
protected:
    // The base SetUp() has to run first, since receipt() uses its store, practice and file.
    // Expected cash becomes 50000 + 20000 − 5000 = 65000. The 9000 receipt is dated 20 February,
    // so only its refund touches today.
    void SetUp() override {
        DayEnd::SetUp();
        receipt(QStringLiteral("Cash"), 50000);
        receipt(QStringLiteral("Cash"), 20000);
        receipt(QStringLiteral("Card"), 30000);
        refund(receipt(QStringLiteral("Cash"), 9000, QStringLiteral("2026-02-20")), 5000, utcNow(), kToday);
    }
    // A method left out of counted is taken as 0: closes that name only Cash and Card still store
    // an EFT row.
    void close(const CashupAmounts& counted, const QString& explanation = {}, std::int64_t withdrawals = 0,
               std::int64_t openingFloat = 0) {
        dayEnd().closeCashup(practice, kToday,
                             {.counted = counted,
                              .explanation = explanation,
                              .cashWithdrawalsCents = withdrawals,
                              .openingFloatCents = openingFloat});
    }
    // A close writes one row per method, so 3 means one close took effect and 0 means a refusal
    // left nothing behind.
    std::int64_t cashups() { return rowCount(QStringLiteral("cashups")); }
};

// The float raises expected cash and the withdrawals lower it: 65000 + 10000 − 2000 = 73000, which
// is what the close counts. With no variance it needs no explanation.
TEST_F(Cashup, ExpectsReceiptsLessRefundsAndStoresTheFloatLessWithdrawalsOnCash) {
    const CashupAmounts expected{{"Card", 30000}, {"Cash", 65000}, {"EFT", 0}};
    EXPECT_EQ(dayEnd().cashupExpected(practice, kToday), expected);
    close({{"Cash", 73000}, {"Card", 30000}}, {}, 2000, 10000);

    const DayEndSummary day = summary();
    ASSERT_EQ(day.cashup.size(), 3U);
    EXPECT_EQ(day.cashup[0].method, QStringLiteral("Card"));
    const CashupRow& cash = day.cashup[1];
    EXPECT_EQ(cash.method, QStringLiteral("Cash"));
    EXPECT_EQ(cash.expectedCents, 73000);
    EXPECT_EQ(cash.varianceCents, 0);
    EXPECT_EQ(cash.openingFloatCents, 10000);
    EXPECT_EQ(cash.cashWithdrawalsCents, 2000);
    // Float and withdrawals concern the cash drawer, so the other methods' rows hold 0.
    EXPECT_EQ(day.cashup[2].openingFloatCents, 0);
    // Once the day is closed this figure includes the stored float and withdrawals; before the
    // close the same call gave 65000.
    EXPECT_EQ(dayEnd().cashupExpected(practice, kToday).at(QStringLiteral("Cash")), 73000);
    EXPECT_EQ(lastEvent().text(QStringLiteral("action")), QStringLiteral("closed"));
    EXPECT_EQ(lastEvent().text(QStringLiteral("entity_id")), kToday);

    // The day is closed once; the second close breaks the one row per method and stores nothing.
    EXPECT_THROW(close({{"Cash", 73000}, {"Card", 30000}}), DatabaseError);
    EXPECT_EQ(cashups(), 3);
}

TEST_F(Cashup, RefusesAVarianceWithoutExplanationAndBadTotalsStoringNothing) {
    const CashupAmounts balanced{{"Cash", 65000}, {"Card", 30000}};
    const QString tooLong(1001, QLatin1Char('x'));
    struct Case {
        CashupAmounts counted;
        QString explanation;
        std::int64_t withdrawals;
        std::int64_t openingFloat;
        const char* sentence;
    };
    // Most of these miss a limit by one. Card is 1 short. A float of 1 expects 65001 against 65000
    // counted, and blanks do not explain that. 75001 is more than the 65000 + 10000 in the drawer.
    // The long explanation has 1001 characters. The last float plus 65000 is one above the 64-bit
    // range, so it has to be refused before the sum can overflow.
    const Case cases[] = {
        {{{"Cash", 65000}, {"Card", 29999}}, {}, 0, 0, "Explain each cash-up variance."},
        {balanced, QStringLiteral("   "), 0, 1, "Explain each cash-up variance."},
        {balanced, {}, 75001, 10000, "Cash withdrawals cannot exceed the cash float and receipts."},
        {balanced, tooLong, 0, 0, "Check cash-up totals and variance explanation."},
        {{{"Cash", 65000}, {"Cheque", 1}}, {}, 0, 0, "Check cash-up totals and variance explanation."},
        {{{"Cash", -1}}, {}, 0, 0, "Check cash-up totals and variance explanation."},
        {balanced, {}, -1, 0, "Check cash-up totals and variance explanation."},
        {balanced, {}, 0, kMostCents - 64999, "This amount is too large."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal([&] { close(c.counted, c.explanation, c.withdrawals, c.openingFloat); }), c.sentence)
            << c.sentence;
    // Here an impossible day gets the sentence for bad totals, not the one about the report date
    // that summary() gives.
    expectUserError([&] { dayEnd().closeCashup(practice, QStringLiteral("2026-02-30"), {}); },
                    QStringLiteral("Check cash-up totals and variance explanation."));
    // Checked before the valid close below, which adds rows of its own.
    EXPECT_EQ(cashups(), 0);

    // Whitespace around an explanation is not stored; 1000 characters are accepted.
    close({{"Cash", 65000}, {"Card", 29999}}, QStringLiteral("  ") + QString(1000, QLatin1Char('y')) + " ");
    // With its three blanks the text is 1003 long, so the limit of 1000 applies after trimming.
    EXPECT_EQ(count(QStringLiteral("SELECT length(explanation) FROM cashups WHERE method='Card'")), 1000);
}

// Both refunded receipts date from February, so they lower today's figures without adding to them:
// Card is 30000 − 45000 = −15000 and EFT is 0 − 2500.
TEST_F(Cashup, RefundsAboveTheTakingsCloseAtNegativeCardAndEftCounts) {
    refund(receipt(QStringLiteral("Card"), 45000, QStringLiteral("2026-02-20")), 45000, utcNow(), kToday);
    refund(receipt(QStringLiteral("EFT"), 2500, QStringLiteral("2026-02-20")), 2500, utcNow(), kToday);
    const CashupAmounts expected = dayEnd().cashupExpected(practice, kToday);
    EXPECT_EQ(expected, (CashupAmounts{{"Card", -15000}, {"Cash", 65000}, {"EFT", -2500}}));
    // Cash is notes in a drawer and is never counted below zero.
    EXPECT_EQ(refusal([&] {
                  // An explanation is given, so it is the negative cash count that refuses this
                  // close and not an unexplained variance.
                  close({{"Cash", -1}, {"Card", -15000}, {"EFT", -2500}}, QStringLiteral("Short"));
              }),
              "Check cash-up totals and variance explanation.");
    EXPECT_EQ(cashups(), 0);

    // Counting exactly what is expected leaves a variance of 0 in each row, negative ones
    // included, so the close goes through without an explanation.
    close(expected);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM cashups WHERE variance_cents=0 AND explanation=''")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT counted_cents FROM cashups WHERE method='EFT'")), -2500);
}

TEST_F(Cashup, AFloatThatBringsExpectedCashToSixtyFourBitCentsIsStored) {
    // 65000 plus this float is exactly the largest 64-bit value, one cent below the sum refused as
    // too large.
    close({{"Cash", kMostCents}, {"Card", 30000}}, {}, 0, kMostCents - 65000);
    EXPECT_EQ(count(QStringLiteral("SELECT expected_cents FROM cashups WHERE method='Cash'")), kMostCents);
}

TEST_F(Cashup, AClosedMonthRefuses) {
    // No receipt or refund falls on 27 February, so the empty count would balance; what refuses
    // the close is the closed month.
    BillingStore(*store).closeAccountingPeriod(practice, QStringLiteral("2026-02"), QStringLiteral("Reconciled"));
    EXPECT_EQ(refusal([&] { dayEnd().closeCashup(practice, QStringLiteral("2026-02-27"), {}); }),
              QStringLiteral("This date belongs to a closed accounting period. Record new activity in an open period "
                             "and preserve its original reference."));
    EXPECT_EQ(cashups(), 0);
}

class DayEndCsv : public Cashup {
protected:
    // The name holds only the practice and the day, so a second export of a day goes to the same
    // path. The bytes are read back from the saved file.
    QByteArray exported(const QString& day) {
        const QString path = dayEnd().exportDayEndCsv(practice, day);
        EXPECT_EQ(path,
                  folder.path(QStringLiteral("Exports"), QStringLiteral("day-end-%1-%2.csv").arg(practice).arg(day)));
        return DocumentFolder::bytesOf(path);
    }
    DocumentFolder folder;
};

TEST_F(DayEndCsv, ADayWithoutActivityWritesTheFixedRowsOnly) {
    // QB_BILLING_GOLDEN has to be a string literal, since it is joined to the file name when
    // compiling. The file is opened without text translation, so its CR LF line ends are compared
    // as they are.
    QFile golden(QStringLiteral(QB_BILLING_GOLDEN "/day_end_empty.csv"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(exported(QStringLiteral("2026-02-27")), golden.readAll());
    EXPECT_EQ(refusal([&] { dayEnd().exportDayEndCsv(practice, QStringLiteral("27-02-2026")); }),
              QStringLiteral("Enter a valid day-end report date."));
}

TEST_F(DayEndCsv, AClosedDayAddsItsCashupRowsAndEveryExportIsAudited) {
    close({{"Cash", 65000}, {"Card", 29900}}, QStringLiteral("Card slip \"47\" short, reprinted"));
    // Run only for its audit event, which the next export then finds among the day's activity.
    exported(kToday);
    // Splitting at the line feed leaves a CR at the end of each row and one empty piece after the
    // last row.
    const QList<QByteArray> lines = exported(kToday).split('\n');
    // Receipts are written gross: 70000 is before the refund of 5000, which has its own negative
    // row.
    EXPECT_TRUE(lines.contains("\"Receipts\",\"Cash\",\"\",\"70000\",\"Received date 2026-03-02\"\r"));
    EXPECT_TRUE(lines.contains("\"Refunds\",\"Cash\",\"\",\"-5000\",\"Refund date 2026-03-02\"\r"));
    // The summary is read after the second export and so includes that export's own event. The
    // file was written before that event existed and shows one less.
    EXPECT_TRUE(lines.contains("\"Activity by local user\",\"admin\",\"" +
                               QByteArray::number(summary().activityByUser[0].count - 1) +
                               "\",\"\",\"Local report date 2026-03-02\"\r"));
    // The last four pieces are the three cash-up rows and the empty piece, so this takes the rows
    // alone.
    const QList<QByteArray> cashup = lines.mid(lines.size() - 4, 3);
    // 29900 counted less 30000 expected gives −100. The quotes inside the explanation are doubled
    // like those in other cells.
    EXPECT_EQ(cashup[0],
              "\"Cash-up\",\"Card\",\"\",\"29900\",\"Expected 30000; variance -100; Card slip "
              "\"\"47\"\" short, reprinted\"\r");
    EXPECT_TRUE(cashup[1].startsWith("\"Cash-up\",\"Cash\",\"\",\"65000\",\"Expected 65000; variance 0;"));
    EXPECT_TRUE(cashup[2].startsWith("\"Cash-up\",\"EFT\""));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='exported' AND "
                                   "entity='day-end-report' AND entity_id=?"),
                    {kToday}),
              2);
}

}  // namespace
}  // namespace qb::test
