/*
 * Checks how accounting months are closed and what a closed month then refuses. The tests call the
 * billing store on a clock they set themselves and compare the text from refusal(), which is
 * "(accepted)" when the call goes through. Row counts of locks and audit events show that a
 * refused close leaves nothing behind. The last test runs on a store without accounts, where
 * closing has no user to name.
 */
#include "billing/billing_fixture.h"

namespace qb::test {
namespace {

// March 2026 in the practice's zone.
using PeriodLocks = BillingTest;

const QString kEvidence = QStringLiteral("Bank statement reconciled");

// The month must be exactly four ASCII digits, a dash and 01 to 12, with no blank or line break
// around it. Evidence is trimmed before it is measured and must then hold 1 to 1000 characters.
TEST_F(PeriodLocks, OnlyAWholeCalendarMonthWithEvidenceCanBeClosed) {
    const QString refused = QStringLiteral("Select a calendar month and enter close evidence.");
    const std::vector<std::pair<QString, QString>> cases = {
        {"2025-1", kEvidence},   {"2025-13", kEvidence},          {"25-01", kEvidence},
        {" 2025-01", kEvidence}, {"2025-01 ", kEvidence},         {"2025-01\n", kEvidence},
        {"2025-00", kEvidence},  {"２０２５-01", kEvidence},      {"2025-01", ""},
        {"2025-01", "   \n "},   {"2025-01", QString(1001, 'e')}, {"2025-01", " " + QString(1001, 'e')},
    };
    for (const auto& [period, evidence] : cases)
        EXPECT_EQ(refusal([&] { billing().closeAccountingPeriod(practice, period, evidence); }), refused)
            << period.toStdString() << " / " << evidence.size();
    EXPECT_EQ(rowCount(QStringLiteral("accounting_period_locks")), 0);
    // 1003 characters as typed, 1000 after trimming, so it passes. It also shows that the refused
    // attempts on 2025-01 did not close that month.
    EXPECT_EQ(refusal([&] { billing().closeAccountingPeriod(practice, "2025-01", "  " + QString(1000, 'e') + " "); }),
              QStringLiteral("(accepted)"));
}

TEST_F(PeriodLocks, TheCurrentAndLaterMonthsAreRefusedAndAMonthClosesOnce) {
    // The last minute of March: the running month stays refused until it is completely over.
    clock.setLocal(QStringLiteral("2026-03-31T23:59"));
    for (const QString period : {"2026-03", "2026-04", "2027-01"})
        EXPECT_EQ(refusal([&] { billing().closeAccountingPeriod(practice, period, kEvidence); }),
                  QStringLiteral("Only a fully elapsed accounting month can be closed."));

    // The leading blank must be gone from the stored evidence, which is compared with kEvidence
    // below.
    const Id id = billing().closeAccountingPeriod(practice, QStringLiteral("2026-02"), QStringLiteral(" ") + kEvidence);
    const Row lock = *store->database.one(QStringLiteral("SELECT * FROM accounting_period_locks WHERE id=?"), {id});
    EXPECT_EQ(lock.integer(QStringLiteral("practice")), practice);
    EXPECT_EQ(lock.text(QStringLiteral("period")), QStringLiteral("2026-02"));
    EXPECT_EQ(lock.text(QStringLiteral("evidence")), kEvidence);
    EXPECT_EQ(lock.text(QStringLiteral("closed_by")), QStringLiteral("admin"));
    EXPECT_EQ(lock.text(QStringLiteral("closed_at")), utcNow());
    const Row event = lastEvent();
    EXPECT_EQ(event.text(QStringLiteral("action")), QStringLiteral("closed"));
    EXPECT_EQ(event.text(QStringLiteral("entity")), QStringLiteral("accounting-period"));
    EXPECT_EQ(event.text(QStringLiteral("entity_id")), QString::number(id));

    // Months far back can be closed too, and earlier months need not be closed first.
    EXPECT_EQ(refusal([&] { billing().closeAccountingPeriod(practice, "1999-12", kEvidence); }),
              QStringLiteral("(accepted)"));
    // Counted after the successful close, so the repeated attempt must add neither an audit event
    // nor a lock. The two locks at the end are 2026-02 and 1999-12.
    const std::int64_t events = rowCount(QStringLiteral("audit_events"));
    EXPECT_EQ(refusal([&] { billing().closeAccountingPeriod(practice, "1999-12", kEvidence); }),
              QStringLiteral("This accounting month is already closed."));
    EXPECT_EQ(rowCount(QStringLiteral("audit_events")), events);
    EXPECT_EQ(rowCount(QStringLiteral("accounting_period_locks")), 2);
}

TEST_F(PeriodLocks, InJanuaryDecemberOfTheYearBeforeHasElapsed) {
    // 23:30 UTC on the 31st of December is already the 1st of January locally.
    clock.set(QStringLiteral("2025-12-31T23:30:00Z"));
    // December passes because the month is judged by local date. By the UTC date it would still be
    // the running month and be refused.
    EXPECT_EQ(refusal([&] { billing().closeAccountingPeriod(practice, "2025-12", kEvidence); }),
              QStringLiteral("(accepted)"));
    EXPECT_EQ(refusal([&] { billing().closeAccountingPeriod(practice, "2026-01", kEvidence); }),
              QStringLiteral("Only a fully elapsed accounting month can be closed."));
}

TEST_F(PeriodLocks, AClosedMonthRefusesEveryDayOfItForThatPracticeOnly) {
    const Id other = addPracticeRow(*store, QStringLiteral("Branch practice"));
    // Closed before alice signs in, because closing needs a permission she does not have.
    billing().closeAccountingPeriod(practice, QStringLiteral("2026-02"), kEvidence);
    // The check needs no permission.
    signInAs(QStringLiteral("alice"), testPassphrase());
    const QString closed = QStringLiteral(
        "This date belongs to a closed accounting period. Record new activity in an open period and preserve its "
        "original reference.");
    // First, middle and last day of the closed month. The other practice has no lock, so the same
    // days stay open there.
    for (const QString day : {"2026-02-01", "2026-02-15", "2026-02-28"}) {
        EXPECT_TRUE(billing().accountingPeriodIsClosed(practice, day));
        EXPECT_EQ(refusal([&] { billing().requireAccountingPeriodOpen(practice, day); }), closed);
        EXPECT_FALSE(billing().accountingPeriodIsClosed(other, day));
    }
    // The days just outside the month on either side remain open.
    for (const QString day : {"2026-01-31", "2026-03-01"})
        EXPECT_EQ(refusal([&] { billing().requireAccountingPeriodOpen(practice, day); }), QStringLiteral("(accepted)"));
    // An unusable date is refused rather than reported as open. 2026-02-30 has the right form but
    // does not exist, and a bare month or a date with a time is not a day.
    for (const QString day : {"2026-02-30", "2026-02", "2026-02-01T00:00", ""})
        EXPECT_EQ(refusal([&] { billing().accountingPeriodIsClosed(practice, day); }),
                  QStringLiteral("Enter a valid date."));
}

TEST_F(PeriodLocks, TheLocksListNewestFirstAndBothNeedUserManagement) {
    // Closed out of order on purpose: the list follows the month, not the order of closing, which
    // would put 2025-12 first.
    for (const QString period : {"2025-11", "2026-01", "2025-12"})
        billing().closeAccountingPeriod(practice, period, kEvidence);
    QStringList periods;
    for (const Row& lock : billing().accountingPeriodLocks(practice)) periods << lock.text(QStringLiteral("period"));
    EXPECT_EQ(periods, QStringList({"2026-01", "2025-12", "2025-11"}));

    signInAs(QStringLiteral("alice"), testPassphrase());
    const QString refused = QStringLiteral("Your local account does not have access to this action.");
    EXPECT_EQ(refusal([&] { billing().accountingPeriodLocks(practice); }), refused);
    // 2025-10 has elapsed and is still open, so nothing but the missing permission can refuse it.
    EXPECT_EQ(refusal([&] { billing().closeAccountingPeriod(practice, "2025-10", kEvidence); }), refused);
    EXPECT_EQ(rowCount(QStringLiteral("accounting_period_locks")), 3);
}

// Before the first account exists every permission passes and nobody is signed in.
using PeriodLocksBeforeAccounts = StoreTest;

TEST_F(PeriodLocksBeforeAccounts, NobodySignedInClosesAsTheWorkstation) {
    TestClock clock;
    const Id first = addPracticeRow(*store, QStringLiteral("First practice"));
    // With nobody signed in there is no user name to store, so closed_by gets the fixed word
    // "workstation".
    const Id id = BillingStore(*store).closeAccountingPeriod(first, QStringLiteral("2026-02"), kEvidence);
    EXPECT_EQ(
        store->database.scalar(QStringLiteral("SELECT closed_by FROM accounting_period_locks WHERE id=?"), {id}).text(),
        QStringLiteral("workstation"));
}

}  // namespace
}  // namespace qb::test
