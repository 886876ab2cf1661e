/*
 * Checks the date arithmetic behind claim deadlines, the clocks derived from a claim's timeline
 * events, and the reminder list of claims that are due. The calendar helpers are tested directly
 * as static functions, while the clocks and the list are read through the store from claim rows
 * and events that the fixture inserts. Days remaining are measured from the test clock's local
 * date, 2026-03-02, whereas the reminder list and its summary take their day as an argument.
 */
#include "claims/claim_deadlines.h"
#include "claims/claims_fixture.h"

using namespace qb;
using qb::test::refusal;

namespace {

class ClaimDeadlinesTest : public test::ClaimsTest {
protected:
    ClaimDeadlines deadlines() { return ClaimDeadlines(*store); }
    // Keeps the ids in the order returned, so comparisons check the sorting as well as the
    // selection.
    QStringList listed(const QString& day) {
        QStringList ids;
        for (const Row& r : deadlines().claimDeadlines(practice, day)) ids << r.text("id");
        return ids;
    }
};

// Four months after 31 October would be 31 February, so the result falls back to the month's last
// day: the 28th in 2025, the 29th in 2024. 30 September gives 30 January, not the 31st, because a
// month's last day is not carried over as such. No fixture is needed, as the function uses no
// store.
TEST(ClaimCalendarTest, FourMonthsOnKeepTheDayOrTheMonthsLastDay) {
    for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{{"2024-01-15", "2024-05-15"},
                                                                                   {"2024-10-31", "2025-02-28"},
                                                                                   {"2023-10-31", "2024-02-29"},
                                                                                   {"2024-09-30", "2025-01-30"}})
        EXPECT_EQ(ClaimDeadlines::_addCalendarMonths(QLatin1String(from)), QLatin1String(to)) << from;
}

TEST_F(ClaimDeadlinesTest, DaysRemainingCountCalendarDaysFromToday) {
    // Local today is 2026-03-02 (07:00 UTC is 09:00 in the practice's zone).
    EXPECT_EQ(ClaimDeadlines::_daysRemaining(QStringLiteral("2026-03-02")), 0);
    EXPECT_EQ(ClaimDeadlines::_daysRemaining(QStringLiteral("2026-03-01")), -1);
    EXPECT_EQ(ClaimDeadlines::_daysRemaining(QStringLiteral("2026-04-01")), 30);
    // One minute before local midnight, tomorrow is still one day away: dates are compared, not
    // elapsed hours.
    clock.setLocal(QStringLiteral("2026-03-02T23:59"));
    EXPECT_EQ(ClaimDeadlines::_daysRemaining(QStringLiteral("2026-03-03")), 1);
}

TEST_F(ClaimDeadlinesTest, WithoutEventsOnlyTheServiceClockRuns) {
    const Id claim = claimRow(QStringLiteral("Submitted"));
    const ClaimClocks clocks = deadlines().claimRegulatoryClocks(claim);
    // Four calendar months after the service day, 10 March 2024.
    EXPECT_EQ(clocks.serviceFourthMonth, "2024-07-10");
    // Written as a subtraction because it is negative: the day passed 600 days before the test
    // clock's today.
    EXPECT_EQ(clocks.fourthMonthAlert, QDate(2026, 3, 2).daysTo(QDate(2024, 7, 10)));
    // These fields are optional values, and a single one being set would make the whole condition
    // true.
    EXPECT_FALSE(clocks.schemeReceivedOn || clocks.noticeDue || clocks.returnedOn || clocks.correctionDue60Days ||
                 clocks.returnFourthMonth || clocks.resubmittedOn || clocks.settledOn || clocks.noticeAlert ||
                 clocks.correctionAlert);
    EXPECT_EQ(refusal([&] { deadlines().claimRegulatoryClocks(999); }), "Claim was not found.");
}

TEST_F(ClaimDeadlinesTest, TheLatestEventOfEachKindByDayDrivesItsClocks) {
    const Id claim = claimRow(QStringLiteral("Submitted"));
    addEvent(claim, QStringLiteral("Received"), QStringLiteral("2026-02-20"));  // recorded first, the later day
    addEvent(claim, QStringLiteral("Received"), QStringLiteral("2026-02-01"));
    addEvent(claim, QStringLiteral("ReturnedForCorrection"), QStringLiteral("2025-10-31"));
    addEvent(claim, QStringLiteral("Resubmitted"), QStringLiteral("2025-11-05"));
    addEvent(claim, QStringLiteral("Settled"), QStringLiteral("2026-02-25"));
    addEvent(claim, QStringLiteral("LateCaseReview"), QStringLiteral("2026-02-28"));
    // Only the later receipt counts: 20 February plus 30 days is 22 March, 20 days from today. The
    // return on 31 October plus 60 days is 30 December, 62 days ago, hence -62. That alert is
    // still reported although the claim was resubmitted on 5 November.
    const ClaimClocks clocks = deadlines().claimRegulatoryClocks(claim);
    EXPECT_EQ(clocks.schemeReceivedOn, "2026-02-20");
    EXPECT_EQ(clocks.noticeDue, "2026-03-22");
    EXPECT_EQ(clocks.noticeAlert, 20);
    EXPECT_EQ(clocks.returnedOn, "2025-10-31");
    EXPECT_EQ(clocks.correctionDue60Days, "2025-12-30");
    EXPECT_EQ(clocks.correctionAlert, -62);
    EXPECT_EQ(clocks.returnFourthMonth, "2026-02-28");
    EXPECT_EQ(clocks.resubmittedOn, "2025-11-05");
    EXPECT_EQ(clocks.settledOn, "2026-02-25");
}

TEST_F(ClaimDeadlinesTest, OpenClaimsDueWithinSevenDaysOrOverdueAreListed) {
    // Seven days from 2 March is 9 March, which is included; the claim due on the 10th falls just
    // outside. The Accepted and Rejected claims have deadlines inside the range and are left out
    // for their state alone. The rows are inserted out of deadline order, so the expected list
    // also proves the sorting.
    const Id dueInSeven = claimRow(QStringLiteral("Submitted"), QStringLiteral("2026-03-09"));
    claimRow(QStringLiteral("Submitted"), QStringLiteral("2026-03-10"));
    const Id overdue = claimRow(QStringLiteral("Ready"), QStringLiteral("2026-02-01"));
    const Id unknown = claimRow(QStringLiteral("Unknown"), QStringLiteral("2026-03-02"));
    claimRow(QStringLiteral("Accepted"), QStringLiteral("2026-02-01"));
    claimRow(QStringLiteral("Rejected"), QStringLiteral("2026-03-03"));
    EXPECT_EQ(listed(QStringLiteral("2026-03-02")),
              QStringList({QString::number(overdue), QString::number(unknown), QString::number(dueInSeven)}));
    EXPECT_EQ(deadlines().claimDeadlines(practice, QStringLiteral("2026-03-02")).front().text("name"), "Someone");
    // The summary counts the same claims and names the earliest deadline; none due gives none.
    const ClaimDeadlineSummary due = deadlines().claimDeadlineSummary(practice, QStringLiteral("2026-03-02"));
    EXPECT_EQ(due.count, 3);
    EXPECT_EQ(due.earliest, "2026-02-01");
    // From 1 January the range ends on 8 January, before the earliest deadline of 1 February.
    const ClaimDeadlineSummary none = deadlines().claimDeadlineSummary(practice, QStringLiteral("2026-01-01"));
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.earliest, "");
}

TEST_F(ClaimDeadlinesTest, TheReminderDayIsCheckedAfterTheGate) {
    // A day that does not exist, a month without its leading zero and a leading space: the text is
    // taken strictly and not trimmed.
    for (const char* day : {"2024-02-30", "2024-2-05", " 2024-02-05"}) {
        EXPECT_EQ(refusal([&] { deadlines().claimDeadlines(practice, QLatin1String(day)); }),
                  "Check claim reminder date and range.")
            << day;
        EXPECT_EQ(refusal([&] { deadlines().claimDeadlineSummary(practice, QLatin1String(day)); }),
                  "Check claim reminder date and range.")
            << day;
    }
    // The day passed here is invalid too, so getting the access message proves that permission is
    // checked before the date.
    signInAs(QStringLiteral("alice"), test::testPassphrase());
    EXPECT_EQ(refusal([&] { deadlines().claimDeadlines(practice, QStringLiteral("2024-02-30")); }),
              "Your local account does not have access to this action.");
    EXPECT_EQ(refusal([&] { deadlines().claimDeadlineSummary(practice, QStringLiteral("2024-02-30")); }),
              "Your local account does not have access to this action.");
}

}  // namespace
