/*
 * Books repeating visits and checks which days become appointments, which become conflicts and
 * when nothing is kept. A visit refused by a diary rule is recorded as a conflict and the later
 * visits are still tried. Bad limits refuse the series before any writing, and a database error
 * undoes all that was written. The tests read the tables directly as well as through the diary, so
 * leftover rows would show.
 */
#include "clinical/diary_fixture.h"

#include <gmock/gmock.h>

using namespace qb;
using qb::test::kMonday;
using qb::test::refusal;
using ::testing::ElementsAre;

namespace {

class SeriesTest : public test::DiaryTest {
protected:
    // Days are stored as year-month-day text, so ordering by that text is also ordering by date.
    std::vector<QString> bookedDays(Id series) {
        std::vector<QString> days;
        for (const Row& row : store->database.rows(
                 QStringLiteral("SELECT day FROM appointments WHERE series_id=? ORDER BY day"), {series}))
            days.push_back(row.text(QStringLiteral("day")));
        return days;
    }
};

TEST_F(SeriesTest, ARefusedVisitBecomesAConflictAndTheSeriesGoesOn) {
    diary().addPractitionerLeave(practice, QStringLiteral("Dr Jones"), QStringLiteral("2026-03-16"),
                                 QStringLiteral("2026-03-16"), QString());
    // Four visits 7 days apart fall on 2, 9, 16 and 23 March. The one on the 16th meets the leave
    // and is lost: the series is not extended to the 30th to make up for it.
    const Id series = diary().bookSeries(practice, visit(ann, kMonday, 600), 7, 4);
    EXPECT_THAT(bookedDays(series), ElementsAre(kMonday, QStringLiteral("2026-03-09"), QStringLiteral("2026-03-23")));
    const Rows conflicts = diary().seriesConflicts(practice, series);
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].text(QStringLiteral("day")), QStringLiteral("2026-03-16"));
    EXPECT_EQ(conflicts[0].integer(QStringLiteral("start")), 600);
    EXPECT_EQ(conflicts[0].text(QStringLiteral("reason")),
              QStringLiteral("The practitioner is on leave for this date."));
    const Row row = *store->database.one(QStringLiteral("SELECT * FROM appointment_series WHERE id=?"), {series});
    EXPECT_EQ(row.integer(QStringLiteral("interval_days")), 7);
    // The series row keeps the number of visits asked for, 4, not the 3 that were booked.
    EXPECT_EQ(row.integer(QStringLiteral("occurrences")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='created' AND "
                                   "entity='appointment-series' AND entity_id=?"),
                    {QString::number(series)}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='booked'")), 3);
}

TEST_F(SeriesTest, ASeriesWhoseVisitsAllFailKeepsItsRowAndOneConflictEach) {
    withBranch();
    // Every Saturday is closed.
    const Id series = diary().bookSeries(practice, branchVisit(ann, QStringLiteral("2026-03-07"), 600), 14, 2);
    // 7 March and 7 + 14 = 21 March are both Saturdays, so neither visit can be booked, yet
    // bookSeries still returns the id of a series.
    EXPECT_TRUE(bookedDays(series).empty());
    std::vector<QString> days;
    for (const Row& row : diary().seriesConflicts(practice, series)) days.push_back(row.text(QStringLiteral("day")));
    EXPECT_THAT(days, ElementsAre(QStringLiteral("2026-03-07"), QStringLiteral("2026-03-21")));
}

TEST_F(SeriesTest, Limits) {
    // The first four cases each step just outside one limit: 1 or 27 visits, 0 or 91 days. The
    // last has valid numbers but a day that does not exist, and gets the same message.
    struct Case {
        int interval;
        int visits;
        const char* day;
    } refused[] = {
        {7, 1, "2026-03-02"}, {7, 27, "2026-03-02"}, {0, 4, "2026-03-02"}, {91, 4, "2026-03-02"}, {7, 4, "2026-02-30"}};
    for (const Case& c : refused)
        EXPECT_EQ(
            refusal([&] { diary().bookSeries(practice, visit(ann, QLatin1String(c.day), 600), c.interval, c.visits); }),
            QStringLiteral("Enter a repeat interval of 1–90 days and 2–26 visits."))
            << c.interval << " " << c.visits;
    // A series that would run past the calendar's end is refused before anything is written.
    EXPECT_EQ(refusal([&] { diary().bookSeries(practice, visit(ann, QStringLiteral("9999-12-20"), 600), 7, 3); }),
              QStringLiteral("The series would run past 9999-12-31; book fewer or closer visits."));
    // From 20 December, two steps of 7 days reach 3 January 10000. The visits on the 20th and 27th
    // would have fitted, but they are not kept either.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM appointment_series")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM appointments")), 0);
    // Three days earlier, the third visit is 17 + 14 = 31 December, the last day allowed, so the
    // limit itself is included.
    diary().bookSeries(practice, visit(ann, QStringLiteral("9999-12-17"), 600), 7, 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM appointments WHERE day='9999-12-31'")), 1);
    // Both upper limits together: 26 visits have 25 gaps, and 25 × 90 = 2250 days after 2 March
    // 2026 is 29 April 2032.
    const Id longest = diary().bookSeries(practice, visit(ann, kMonday, 600), 90, 26);
    EXPECT_EQ(bookedDays(longest).back(), QStringLiteral("2032-04-29"));
}

TEST_F(SeriesTest, ADatabaseErrorEndsTheWholeSeries) {
    // The trigger makes the third insert fail inside the database, which is not a refusal by a
    // diary rule.
    store->database.exec(
        QStringLiteral("CREATE TRIGGER refuse_third BEFORE INSERT ON appointments "
                       "WHEN NEW.day='2026-03-16' BEGIN SELECT RAISE(ABORT,'disk trouble'); END"));
    // Leave on the second day gives the series a conflict before the error comes, so the conflict
    // table also has something to undo.
    diary().addPractitionerLeave(practice, QStringLiteral("Dr Jones"), QStringLiteral("2026-03-09"),
                                 QStringLiteral("2026-03-09"), QString());
    EXPECT_THROW(diary().bookSeries(practice, visit(ann, kMonday, 600), 7, 4), DatabaseError);
    // By the time of the error the series, the visit of 2 March and the conflict of 9 March had
    // been dealt with; none of them may outlive it.
    for (const char* table :
         {"appointment_series", "appointments", "appointment_series_conflicts", "appointment_events"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
}

}  // namespace
