/*
 * Checks what each issued invoice still owes at the end of a chosen day, how old that debt is and
 * how it splits between scheme, patient and review. The fixture's helpers write the postings, and
 * the results are read through invoiceAging(), a stepped AgeingRun and the CSV export, which have
 * to tell the same story. Several tests place postings after the chosen day beside earlier ones,
 * so that a balance as at that day differs from the latest one.
 */
#include "billing/ageing_run.h"
#include "billing/billing_fixture.h"
#include "billing/document_folder.h"

#include <algorithm>
#include <tuple>

namespace qb::test {
namespace {

class Ageing : public BillingTest {
protected:
    // An issued invoice of 100.00 with the given days; issued invoices are never updated, so a draft is issued so.
    Id issue(std::int64_t number, const QString& issuedOn, const QString& dueOn,
             const QString& issuedAt = QStringLiteral("2026-03-02T07:00:00.000Z"), const QString& prefix = {}) {
        // Without a number addInvoice() leaves a draft. The UPDATE then sets state, number and all
        // dates together, and an empty issuedOn or dueOn is how a test reaches the fallback for a
        // missing day.
        const Id invoice = addInvoice({{1, 10000}});
        store->database.run(QStringLiteral("UPDATE invoices SET state='Issued', number=?, prefix_snapshot=?, "
                                           "issued_at=?, issued_on=?, due_on=? WHERE id=?"),
                            {number, prefix, issuedAt, issuedOn, dueOn, invoice});
        return invoice;
    }
    std::vector<AgeingRow> aging(const QString& day) { return billing().invoiceAging(practice, day); }
};

// The invoice created second, with the higher number, was issued a day earlier and comes first, so
// rows follow neither id nor number. From 20 February to 2 March is 8 + 2 = 10 days.
TEST_F(Ageing, ARowCarriesTheInvoiceItsPatientAndTheSplitInIssueOrder) {
    const Id later = addInvoice({{1, 10000}}, 0, 1);
    const Id earlier = issue(2, QStringLiteral("2026-03-01"), QStringLiteral("2026-02-20"),
                             QStringLiteral("2026-03-01T08:00:00.000Z"), QStringLiteral("INV"));
    addPayment(earlier, 5000, QStringLiteral("2026-03-02"));
    addDispute(earlier, 500, QStringLiteral("2026-03-01T10:00:00"));

    const auto rows = aging(QStringLiteral("2026-03-02"));
    ASSERT_EQ(rows.size(), 2U);
    const AgeingRow& row = rows[0];
    EXPECT_EQ(row.invoiceId, earlier);
    EXPECT_EQ(row.file, file);
    EXPECT_EQ(row.patient, QStringLiteral("Thandi Mokoena"));
    EXPECT_EQ(row.number, 2);
    EXPECT_EQ(row.prefixSnapshot, QStringLiteral("INV"));
    EXPECT_EQ(row.issuedDay, QStringLiteral("2026-03-01"));
    EXPECT_EQ(row.dueDay, QStringLiteral("2026-02-20"));
    EXPECT_EQ(row.ageBasis, QStringLiteral("due date"));
    EXPECT_EQ(row.ageDays, 10);
    EXPECT_EQ(row.bucket, QStringLiteral("1–30 days"));
    EXPECT_EQ(row.balanceCents, 5000);
    // Without a claim the patient owes it all, less the disputed part under review.
    EXPECT_EQ(row.schemeBalanceCents, 0);
    EXPECT_EQ(row.patientBalanceCents, 4500);
    EXPECT_EQ(row.reviewBalanceCents, 500);
    EXPECT_EQ(row.disputedCents, 500);
    EXPECT_EQ(rows[1].invoiceId, later);
}

// Each bucket is tried at or near its edge: 30 days is still in the first and 31 in the second,
// 120 in the fifth and 121 in the last. A due day in the future gives age 0, not a negative one.
// The span up to 9999-12-31 is more than 2.9 million days, so the 365000 expected there is a
// ceiling.
TEST_F(Ageing, AgesInCalendarDaysPastTheDueDayIntoSixBuckets) {
    std::int64_t number = 0;
    struct Case {
        const char* dueOn;
        const char* day;
        std::int64_t ageDays;
        const char* bucket;
        const char* dueDay;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"2026-03-02", "2026-03-02", 0, "Current", "2026-03-02"},
             {"2026-03-09", "2026-03-02", 0, "Current", "2026-03-09"},
             {"2026-01-31", "2026-03-02", 30, "1–30 days", "2026-01-31"},
             {"2026-01-30", "2026-03-02", 31, "31–60 days", "2026-01-30"},
             {"2025-12-31", "2026-03-02", 61, "61–90 days", "2025-12-31"},
             {"2025-11-02", "2026-03-02", 120, "91–120 days", "2025-11-02"},
             {"2025-11-01", "2026-03-02", 121, "121+ days", "2025-11-01"},
             // Over a change of clock: calendar days, not periods of 24 hours.
             {"2025-03-29", "2025-04-01", 3, "1–30 days", "2025-03-29"},
             {"2025-01-01", "9999-12-31", 365000, "121+ days", "2025-01-01"},
             // A blank due day ages from the issue day.
             {"  ", "2025-01-11", 10, "1–30 days", "2025-01-01"},
         }) {
        SCOPED_TRACE(c.dueOn);
        // All are issued on 2025-01-01, before any day asked for, so that none is left out as not
        // yet issued.
        const Id invoice = issue(++number, QStringLiteral("2025-01-01"), QString::fromUtf8(c.dueOn));
        const auto rows = aging(QString::fromUtf8(c.day));
        // Invoices of earlier cases stay in the database and are listed too, so the row is looked
        // up by id and not by position.
        const auto row =
            std::find_if(rows.begin(), rows.end(), [&](const AgeingRow& r) { return r.invoiceId == invoice; });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->ageDays, c.ageDays);
        // The bucket names contain an en dash, which Latin-1 does not have, so the literals have
        // to be read as UTF-8.
        EXPECT_EQ(row->bucket, QString::fromUtf8(c.bucket));
        EXPECT_EQ(row->dueDay, QString::fromUtf8(c.dueDay));
    }
}

// Neither a balance of 0 nor a negative one is listed: the first invoice is fully paid, and the
// second is paid in full and then credited by 100. The draft and the other practice's invoice are
// left out as well, which leaves one row.
TEST_F(Ageing, OnlyIssuedInvoicesOfThePracticeWithMoneyOwingAtTheEndOfTheDay) {
    const Id paid = addInvoice({{1, 10000}}, 0, 1);
    addPayment(paid, 10000, QStringLiteral("2026-03-02"));
    const Id credited = addInvoice({{1, 10000}}, 0, 2);
    addPayment(credited, 10000, QStringLiteral("2026-03-02"));
    addCreditNote(credited, {{1, 100}}, 0, utcNow());
    addInvoice({{1, 10000}});
    addInvoice({{1, 10000}}, 0, 3, addPracticeRow(*store, QStringLiteral("Other practice")));
    // Without issued_on the issue day is the local date of the instant: 00:30 on the 2nd at UTC+2.
    const Id lateNight = issue(4, {}, {}, QStringLiteral("2026-03-01T22:30:00.000Z"));

    // Issued after the day.
    EXPECT_TRUE(aging(QStringLiteral("2026-03-01")).empty());
    const auto rows = aging(QStringLiteral("2026-03-02"));
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].invoiceId, lateNight);
    EXPECT_EQ(rows[0].issuedDay, QStringLiteral("2026-03-02"));
    // With no due day either, the due day follows the local issue day and not the UTC date of the
    // instant.
    EXPECT_EQ(rows[0].dueDay, QStringLiteral("2026-03-02"));
}

// The claim dates from 3 March and the ageing is for the 2nd. The whole 10000 then goes to review,
// and the dispute of 500 is not shown separately although it was already open.
TEST_F(Ageing, AClaimMadeAfterTheDayLeavesTheWholeBalanceUnderReview) {
    const Id invoice = addInvoice({{1, 10000}}, 0, 1);
    addClaim(invoice, QStringLiteral("2026-03-03T08:00:00.000Z"));
    addDispute(invoice, 500, QStringLiteral("2026-03-01T10:00:00"));
    const auto rows = aging(QStringLiteral("2026-03-02"));
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].schemeBalanceCents, 0);
    EXPECT_EQ(rows[0].patientBalanceCents, 0);
    EXPECT_EQ(rows[0].reviewBalanceCents, 10000);
    EXPECT_EQ(rows[0].disputedCents, 0);
}

TEST_F(Ageing, EachRowAgreesWithTheInvoicesOwnBalanceAndSplit) {
    // One of each posting, on and after the day, across invoices with and without claims.
    const Id plain = addInvoice({{2, 10000}}, 1500, 1);
    // One payment falls on the day and one after it; only the first may lower the balance as at 2
    // March.
    addPayment(plain, 3000, QStringLiteral("2026-03-02"));
    addPayment(plain, 1000, QStringLiteral("2026-03-03"));
    // At UTC+2 these two instants are 23:00 on the 2nd and midnight at the start of the 3rd, one
    // on each side of the local day's end.
    addCreditNote(plain, {{1, 333}}, 1500, QStringLiteral("2026-03-02T21:00:00.000Z"));
    addCreditNote(plain, {{1, 333}}, 1500, QStringLiteral("2026-03-02T22:00:00.000Z"));
    addWriteOff(plain, 200, QStringLiteral("Approved"), QStringLiteral("2026-03-02"));
    addDispute(plain, 700, QStringLiteral("2026-03-01T10:00:00"));
    // This claim has one line answered with 7000 approved and 3000 assessed to the patient, and
    // one line of 5000 without an answer, which stays with the scheme.
    const Id claimed = addInvoice({{1, 10000}, {1, 5000}}, 0, 2);
    const Id claim = addClaim(claimed, QStringLiteral("2026-03-01T08:00:00.000Z"));
    const Id approved = addClaimLine(claim, 10000);
    addClaimLine(claim, 5000);
    addResponse(claim, approved, QStringLiteral("Approved"), 7000, QStringLiteral("2026-03-02T09:00:00.000Z"));
    addAssessment(approved, 3000, QStringLiteral("2026-03-02T09:00:00.000Z"));
    addPayment(claimed, 2000, QStringLiteral("2026-03-02"), QStringLiteral("Scheme"));
    addAdjustment(claim, 400, QStringLiteral("2026-03-02T10:00:00.000Z"));
    addDispute(claimed, 900, QStringLiteral("2026-03-02T10:00:00"));
    const Id rejected = addInvoice({{1, 8000}}, 0, 3);
    const Id other = addClaim(rejected, QStringLiteral("2026-02-01T08:00:00.000Z"));
    addResponse(other, addClaimLine(other, 8000), QStringLiteral("Rejected"), std::nullopt,
                QStringLiteral("2026-02-02T09:00:00.000Z"));
    // This claim is made after the day, so the comparison also covers the case where everything is
    // under review.
    const Id later = addInvoice({{1, 8000}}, 0, 4);
    addClaim(later, QStringLiteral("2026-03-05T08:00:00.000Z"));

    const QString day = QStringLiteral("2026-03-02");
    const auto rows = aging(day);
    ASSERT_EQ(rows.size(), 4U);
    for (const AgeingRow& row : rows) {
        SCOPED_TRACE(row.number);
        // The list and the single-invoice calls must give equal figures for every row. A split
        // without a disputed amount matches a row that holds 0.
        const InvoiceResponsibility split = billing().invoiceResponsibilityAsAt(row.invoiceId, day);
        EXPECT_EQ(row.balanceCents, billing().invoiceBalanceAsAt(row.invoiceId, day));
        EXPECT_EQ(row.schemeBalanceCents, split.schemeCents);
        EXPECT_EQ(row.patientBalanceCents, split.patientCents);
        EXPECT_EQ(row.reviewBalanceCents, split.reviewCents);
        EXPECT_EQ(row.disputedCents, split.disputedCents.value_or(0));
    }
    // Worked by hand for the claimed invoice: 15000 less 2000 paid and 400 adjusted; the scheme owes 7000 + 5000
    // less 2000, the patient the 2600 left of its 3000, less the 900 disputed.
    EXPECT_EQ(rows[1].balanceCents, 12600);
    EXPECT_EQ(rows[1].schemeBalanceCents, 10000);
    EXPECT_EQ(rows[1].patientBalanceCents, 1700);
    // The three parts add up to the balance: 10000 + 1700 + 900 = 12600.
    EXPECT_EQ(rows[1].reviewBalanceCents, 900);
}

TEST_F(Ageing, ARunInStepsReadsEveryInvoiceOnceAndGivesTheSameRows) {
    issue(3, QStringLiteral("2026-03-01"), QStringLiteral("2026-03-01"), QStringLiteral("2026-03-01T08:00:00.000Z"));
    // This invoice is paid in full before the day and gives no row, so the run's progress and its
    // number of rows differ.
    const Id paid = issue(1, QStringLiteral("2026-02-01"), QStringLiteral("2026-02-01"));
    addPayment(paid, 10000, QStringLiteral("2026-02-02"));
    const Id disputed = issue(2, QStringLiteral("2026-02-15"), QStringLiteral("2026-02-15"),
                              QStringLiteral("2026-02-15T08:00:00.000Z"));
    addDispute(disputed, 2500, QStringLiteral("2026-02-20T10:00:00"));
    const QString day = QStringLiteral("2026-03-02");

    AgeingRun run(*store, practice, day, 1);
    // Collects the progress after each step that did not finish the run.
    std::vector<std::int64_t> done;
    while (!run.step()) done.push_back(run.done());
    EXPECT_EQ(run.done(), run.total());
    // The step that returns true is not collected, hence the added 1: a total of 3 means two
    // collected values and a third call that ends the loop.
    EXPECT_EQ(static_cast<std::int64_t>(done.size()) + 1, run.total());
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    // Each step's split lands on its own rows.
    const auto fields = [](const std::vector<AgeingRow>& rows) {
        std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t>> all;
        // The number comes first in each tuple, so a split that landed on another invoice's row
        // would show as a difference.
        for (const AgeingRow& row : rows)
            all.emplace_back(row.number, row.balanceCents, row.patientBalanceCents, row.reviewBalanceCents,
                             row.disputedCents);
        return all;
    };
    const auto stepped = fields(run.rows());
    // Of invoice 2's 10000, the disputed 2500 is under review and leaves the patient 7500. Invoice
    // 3 has no dispute, so the patient owes it whole.
    EXPECT_EQ(stepped, (decltype(stepped){{2, 10000, 7500, 2500, 2500}, {3, 10000, 10000, 0, 0}}));
    EXPECT_EQ(stepped, fields(aging(day)));
    // A refused day or practice is refused before anything is read.
    EXPECT_EQ(refusal([&] { AgeingRun(*store, practice, QStringLiteral("2026-02-30")); }),
              QStringLiteral("Enter a valid ageing report date."));
}

TEST_F(Ageing, RefusesAnInvalidDayAndAUserWithoutFinance) {
    // One day is not in the calendar, one lacks a zero and one is empty; all three get the same
    // sentence.
    for (const QString day : {"2026-02-30", "2026-3-02", ""})
        EXPECT_EQ(refusal([&] { aging(day); }), QStringLiteral("Enter a valid ageing report date."));
    signInAs(QStringLiteral("alice"), testPassphrase());
    EXPECT_EQ(refusal([&] { aging(QStringLiteral("2026-03-02")); }),
              QStringLiteral("Your local account does not have access to this action."));
}

TEST_F(Ageing, TheCsvHoldsTheWholeAgeingAndEachExportIsAudited) {
    DocumentFolder folder;
    const QByteArray header =
        "\"As at\",\"Invoice\",\"Patient\",\"Patient file\",\"Issued\",\"Due\",\"Age basis\","
        "\"Days overdue\",\"Age bucket\",\"Total balance cents\",\"Scheme balance cents\","
        "\"Patient balance cents\",\"Under review cents\",\"Disputed cents\"\r\n";
    const QString name = QStringLiteral("debtors-ageing-%1-2026-03-12.csv").arg(practice);
    // No invoice exists yet, so the file holds the header alone, and this export still counts in
    // the audit below.
    const QString path = billing().exportInvoiceAgingCsv(practice, QStringLiteral("2026-03-12"));
    EXPECT_EQ(path, folder.path(QStringLiteral("Exports"), name));
    EXPECT_EQ(DocumentFolder::bytesOf(path), header);

    // The missing due day falls back to 2 March, 10 days before the report. Of the 10000 owed, 500
    // is disputed, which leaves the patient 9500.
    const Id invoice =
        issue(7, QStringLiteral("2026-03-02"), {}, QStringLiteral("2026-03-02T07:00:00.000Z"), QStringLiteral("INV"));
    addDispute(invoice, 500, QStringLiteral("2026-03-01T10:00:00"));
    EXPECT_EQ(billing().exportInvoiceAgingCsv(practice, QStringLiteral("2026-03-12")), path);
    // The whole file is compared, so a second export to the same path has to replace the first;
    // appending would repeat the header.
    EXPECT_EQ(DocumentFolder::bytesOf(path),
              header + QStringLiteral("\"2026-03-12\",\"INV7\",\"Thandi Mokoena\",\"%1\",\"2026-03-02\",\"2026-03-02\","
                                      "\"due date\",\"10\",\"1–30 days\",\"10000\",\"0\",\"9500\",\"500\",\"500\"\r\n")
                           .arg(file)
                           .toUtf8());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='exported-as-at-ageing' AND "
                                   "entity='finance-report' AND entity_id='2026-03-12' AND practice=?"),
                    {practice}),
              2);
}

TEST_F(Ageing, TheCsvWritesAPatientNameAFormulaCouldStartWithAsText) {
    DocumentFolder folder;
    // The UPDATE has no WHERE, so the patient of the invoice issued next is sure to carry this
    // name.
    store->database.run(QStringLiteral("UPDATE patients SET name='=HYPERLINK(\"x\",\"y\")'"));
    issue(7, QStringLiteral("2026-03-02"), {}, QStringLiteral("2026-03-02T07:00:00.000Z"), QStringLiteral("INV"));
    const QByteArray text = DocumentFolder::bytesOf(billing().exportInvoiceAgingCsv(practice, "2026-03-12"));
    // The commas on both sides make the match cover the whole cell, with the apostrophe directly
    // after its opening quote.
    EXPECT_TRUE(text.contains(",\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\",")) << text.constData();
}

TEST_F(Ageing, TheCsvRefusesLikeTheAgeingAndSavesNothing) {
    DocumentFolder folder;
    EXPECT_EQ(refusal([&] { billing().exportInvoiceAgingCsv(practice, QStringLiteral("2026-3-12")); }),
              QStringLiteral("Enter a valid ageing report date."));
    signInAs(QStringLiteral("alice"), testPassphrase());
    EXPECT_EQ(refusal([&] { billing().exportInvoiceAgingCsv(practice, QStringLiteral("2026-03-12")); }),
              QStringLiteral("Your local account does not have access to this action."));
    // Not even the Exports folder is there, so both refusals come before anything is created on
    // disk.
    EXPECT_FALSE(QDir(folder.path(QStringLiteral("Exports"), {})).exists());
    // A refused export leaves no audit event either.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='exported-as-at-ageing'")), 0);
}

}  // namespace
}  // namespace qb::test
