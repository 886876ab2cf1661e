/*
 * Checks the appointment diary against an SQLite database, both through what its reads return and
 * through the rows its writes leave behind. A test books visits with the fixture's helpers, moves
 * them on by check-in, cancelling or marking missed, and then compares statuses, appointment
 * events, audit events and queue entries. States that are awkward to reach are set directly with
 * setStatus or SQL, which adds no appointment event. Refusals are compared by their exact text, so
 * rewording a message in the store breaks these tests.
 */
#include "clinical/diary_fixture.h"
#include "support/accounts_fixture.h"

#include <gmock/gmock.h>

using namespace qb;
using qb::test::kMonday;
using qb::test::refusal;
using ::testing::ElementsAre;

namespace {

class DiaryReadsTest : public test::DiaryTest {
protected:
    // (action, actor) of the appointment's events, oldest first.
    std::vector<std::pair<QString, QString>> events(Id appointment) {
        std::vector<std::pair<QString, QString>> list;
        // Ordering by id gives the order of insertion, which still holds when two events carry the
        // same clock time.
        for (const Row& row : store->database.rows(
                 QStringLiteral("SELECT action,actor FROM appointment_events WHERE appointment_id=? ORDER BY id"),
                 {appointment}))
            list.emplace_back(row.text(QStringLiteral("action")), row.text(QStringLiteral("actor")));
        return list;
    }
    std::int64_t audits(const QString& action, Id appointment) {
        return count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action=? AND entity='appointment' "
                                    "AND entity_id=?"),
                     {action, QString::number(appointment)});
    }
    QString status(Id appointment) {
        return store->database.scalar(QStringLiteral("SELECT status FROM appointments WHERE id=?"), {appointment})
            .text();
    }
};

// The visit at 660 is booked first and so has the lowest id, yet it must come last: start is
// compared first, and id only separates the two visits at 600. Cancelled and NoShow visits stay in
// the list.
TEST_F(DiaryReadsTest, DayListsEveryStatusByStartThenId) {
    const Id late = bookVisit(visit(ann, kMonday, 660));
    const Id first = bookVisit(visit(ben, kMonday, 600));
    auto second = visit(ann, kMonday, 600);
    second.practitioner = QStringLiteral("Dr Other");
    second.room = QStringLiteral("Room 2");
    setStatus(first, QStringLiteral("Cancelled"));
    const Id sameStart = bookVisit(second);
    setStatus(late, QStringLiteral("NoShow"));
    bookVisit(visit(ann, QStringLiteral("2026-03-03"), 600));

    const Rows rows = diary().diary(practice, kMonday);
    std::vector<Id> ids;
    for (const Row& row : rows) ids.push_back(row.integer(QStringLiteral("id")));
    EXPECT_THAT(ids, ElementsAre(first, sameStart, late));
    EXPECT_EQ(rows[0].text(QStringLiteral("name")), QStringLiteral("Ben Brown"));
    EXPECT_TRUE(rows[0].isNull(QStringLiteral("branch")));
    EXPECT_EQ(rows[2].text(QStringLiteral("status")), QStringLiteral("NoShow"));
}

// One day before the week, its first day, its seventh day and the day after: from 2024-12-30 the
// range runs to 2025-01-05, with both ends included.
TEST_F(DiaryReadsTest, WeekReadsSevenDaysAcrossTheYearEnd) {
    for (const char* day : {"2024-12-29", "2024-12-30", "2025-01-05", "2025-01-06"})
        bookVisit(visit(ann, QLatin1String(day), 600));
    std::vector<QString> days;
    for (const Row& row : diary().diaryWeek(practice, QStringLiteral("2024-12-30")))
        days.push_back(row.text(QStringLiteral("day")));
    EXPECT_THAT(days, ElementsAre(QStringLiteral("2024-12-30"), QStringLiteral("2025-01-05")));
    // The calendar's last week ends on its last day.
    bookVisit(visit(ann, QStringLiteral("9999-12-28"), 600));
    // Six days after 9999-12-27 is 10000-01-02, which sorts before 9999-12-28 when compared as
    // text. The range therefore has to stop at 9999-12-31, or this visit would not be found.
    ASSERT_EQ(diary().diaryWeek(practice, QStringLiteral("9999-12-27")).size(), 1U);
    EXPECT_EQ(diary().diaryWeek(practice, QStringLiteral("9999-12-27"))[0].text(QStringLiteral("day")), "9999-12-28");
    // A day that does not exist, a day without zero padding and an empty text are refused instead
    // of giving an empty week.
    for (const char* bad : {"2024-02-30", "2024-2-3", ""})
        EXPECT_EQ(refusal([&] { diary().diaryWeek(practice, QLatin1String(bad)); }),
                  QStringLiteral("Enter a valid week start date."));
}

// Pins the query plan, not only the result. With one practice the practice column narrows nothing,
// so statistics could tempt the planner to go through the patients and their short visit lists
// instead.
TEST_F(DiaryReadsTest, TheDayReadKeepsToTheDiaryIndexWhateverTheStatisticsSay) {
    bookVisit(visit(ann, kMonday, 600));
    // Statistics of a ten-year diary of one practice: the practice alone selects nothing, a patient's visits are few.
    store->database.exec(
        QStringLiteral("ANALYZE; DELETE FROM sqlite_stat1 WHERE tbl IN ('appointments','patients');"
                       "INSERT INTO sqlite_stat1 VALUES('appointments','diary','3000000 3000000 3000 1'),"
                       "('appointments','ix_appointments_patient','3000000 3000000 150 1'),"
                       "('patients','sqlite_autoindex_patients_1','20000 20000 1'); ANALYZE sqlite_schema;"));
    // Planning the text that diaryRangeStatement() returns leaves no copy here to fall out of
    // step. The planted figures count by now, because ANALYZE sqlite_schema makes SQLite reload
    // sqlite_stat1 without measuring the tables again.
    const Rows plan = store->database.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + diaryRangeStatement(),
                                           {practice, kMonday, kMonday});
    ASSERT_FALSE(plan.empty());
    // The first plan row is the outer loop. The space after diary keeps an index whose name merely
    // starts that way from matching.
    EXPECT_TRUE(plan.front().text(QStringLiteral("detail")).startsWith(QLatin1String("SEARCH a USING INDEX diary ")))
        << plan.front().text(QStringLiteral("detail")).toStdString();
    EXPECT_EQ(diary().diary(practice, kMonday).size(), 1u);
}

TEST_F(DiaryReadsTest, BranchReadsItsCurrentNameBesideTheSnapshot) {
    withBranch();
    bookVisit(branchVisit(ann, kMonday, 600));
    // Renamed after the booking: branch follows the branches table at reading time, while
    // branch_name keeps what was copied into the visit when it was booked.
    store->database.run(QStringLiteral("UPDATE branches SET name='Renamed' WHERE id=?"), {branch});
    const Row row = diary().diary(practice, kMonday).front();
    EXPECT_EQ(row.text(QStringLiteral("branch")), QStringLiteral("Renamed"));
    EXPECT_EQ(row.text(QStringLiteral("branch_name")), QStringLiteral("Main"));
}

// The last argument of updateBooking chooses the action: false checks in, true cancels. Repeating
// a check-in is accepted and adds nothing. With nobody signed in, the actor is recorded as
// workstation.
TEST_F(DiaryReadsTest, CheckingInTwiceGivesOneEventOneAuditAndOneQueueEntry) {
    const Id id = bookVisit(visit(ann, kMonday, 600));
    diary().updateBooking(practice, id, false);
    diary().updateBooking(practice, id, false);
    EXPECT_EQ(status(id), QStringLiteral("Arrived"));
    EXPECT_THAT(events(id), ElementsAre(std::pair{QStringLiteral("booked"), QStringLiteral("workstation")},
                                        std::pair{QStringLiteral("checked-in"), QStringLiteral("workstation")}));
    EXPECT_EQ(audits(QStringLiteral("checked-in"), id), 1);
    const Row entry = *store->database.one(QStringLiteral("SELECT * FROM queue_entries"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM queue_entries")), 1);
    EXPECT_EQ(entry.integer(QStringLiteral("appointment_id")), id);
    EXPECT_EQ(entry.text(QStringLiteral("status")), QStringLiteral("Waiting"));
    EXPECT_EQ(entry.text(QStringLiteral("practitioner")), QStringLiteral("Dr Jones"));

    // An arrived visit that lost its queue entry gets a new one, and still no second event.
    store->database.run(QStringLiteral("DELETE FROM queue_entries"));
    // The visit is already Arrived, so this call has no status to change, but it still makes sure
    // that a queue entry exists.
    diary().updateBooking(practice, id, false);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM queue_entries WHERE appointment_id=?"), {id}), 1);
    EXPECT_EQ(events(id).size(), 2u);
}

// Cancelling a visit that is no longer Booked is accepted and changes nothing, unlike markNoShow,
// which refuses.
TEST_F(DiaryReadsTest, CancellingChangesOnlyABookedVisit) {
    const Id booked = bookVisit(visit(ann, kMonday, 600));
    diary().updateBooking(practice, booked, true);
    EXPECT_EQ(status(booked), QStringLiteral("Cancelled"));
    EXPECT_EQ(events(booked).back().first, QStringLiteral("cancelled"));
    EXPECT_EQ(audits(QStringLiteral("cancelled"), booked), 1);

    for (const char* final : {"Arrived", "NoShow", "Cancelled", "Completed"}) {
        // Each pass books the same patient, practitioner and start, so the visit is set to
        // Cancelled at the end of the pass to leave no live visit in that slot.
        const Id id = bookVisit(visit(ben, kMonday, 700));
        setStatus(id, QLatin1String(final));
        EXPECT_EQ(refusal([&] { diary().updateBooking(practice, id, true); }), QStringLiteral("(accepted)"));
        EXPECT_EQ(status(id), QLatin1String(final));
        EXPECT_EQ(events(id).size(), 1u) << final;
        EXPECT_EQ(audits(QStringLiteral("cancelled"), id), 0);
        setStatus(id, QStringLiteral("Cancelled"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM queue_entries")), 0);
}

TEST_F(DiaryReadsTest, OnlyABookedVisitIsMarkedMissed) {
    const Id id = bookVisit(visit(ann, kMonday, 600));
    diary().markNoShow(practice, id);
    EXPECT_EQ(status(id), QStringLiteral("NoShow"));
    EXPECT_EQ(events(id).back().first, QStringLiteral("no-show"));
    EXPECT_EQ(audits(QStringLiteral("no-show"), id), 1);
    // The second call finds NoShow instead of Booked; the counts below show that the refusal wrote
    // no event and no audit row.
    EXPECT_EQ(refusal([&] { diary().markNoShow(practice, id); }),
              QStringLiteral("Only a booked visit can be marked missed."));
    EXPECT_EQ(events(id).size(), 2u);
    EXPECT_EQ(audits(QStringLiteral("no-show"), id), 1);
}

TEST_F(DiaryReadsTest, SeededTypesInNameOrder) {
    std::vector<QString> names;
    for (const Row& row : diary().appointmentTypes(practice)) names.push_back(row.text(QStringLiteral("name")));
    EXPECT_THAT(names,
                ElementsAre(QStringLiteral("Consultation"), QStringLiteral("Follow-up"), QStringLiteral("Procedure")));
}

TEST_F(DiaryReadsTest, ArrivalFacts) {
    const Id id = bookVisit(visit(ann, kMonday, 600));
    const Row summary = diary().arrivalSummary(practice, id);
    EXPECT_EQ(summary.text(QStringLiteral("name")), QStringLiteral("Ann Smith"));
    EXPECT_EQ(summary.text(QStringLiteral("dob")), QStringLiteral("1980-01-01"));
    EXPECT_EQ(refusal([&] { diary().arrivalSummary(practice, id + 1); }), QStringLiteral("Appointment was not found."));

    const QString addRecord = QStringLiteral(
        "INSERT INTO clinical_records(practice,file,kind,title,status,occurred_on,"
        "created_at) VALUES(?,?,'Result','Lab',?,'2026-03-01','x')");
    // Pending and Reviewed results count as outstanding, Completed and Cancelled ones do not,
    // which gives 2 of the 4. Ben has no records and gets 0, not a refusal.
    for (const char* status : {"Pending", "Reviewed", "Completed", "Cancelled"})
        store->database.run(addRecord, {practice, ann, QString::fromLatin1(status)});
    EXPECT_EQ(diary().outstandingTaskCount(practice, ann), 2);
    EXPECT_EQ(diary().outstandingTaskCount(practice, ben), 0);
}

// A membership covers a day from valid_from to valid_to, both included, and one without a valid_to
// has no end.
TEST_F(DiaryReadsTest, CoverOnTheDay) {
    const QString add = QStringLiteral(
        "INSERT INTO memberships(practice,file,scheme,plan,member_number,dependant_code,"
        "valid_from,valid_to) VALUES(?,?,?,?,?,'00',?,?)");
    store->database.run(add, {practice, ann, "Ended", "A", "1", "2025-01-01", "2026-03-01"});
    store->database.run(add, {practice, ann, "ToTheDay", "B", "2", "2025-06-01", kMonday});
    store->database.run(add, {practice, ben, "Open", "C", "3", kMonday, Value()});
    store->database.run(add, {practice, ben, "OpenLater", "D", "4", kMonday, Value()});
    auto scheme = [&](Id file, const QString& day) {
        auto cover = diary().arrivalCover(practice, file, day);
        return cover ? cover->text(QStringLiteral("scheme")) : QStringLiteral("none");
    };
    EXPECT_EQ(scheme(ann, kMonday), QStringLiteral("ToTheDay"));
    EXPECT_EQ(scheme(ann, QStringLiteral("2026-03-03")), QStringLiteral("none"));
    // On 1 March both of Ann's memberships hold, Ended on its last day; the one with the later
    // start wins, 2025-06-01 over 2025-01-01.
    EXPECT_EQ(scheme(ann, QStringLiteral("2026-03-01")), QStringLiteral("ToTheDay"));
    // Two memberships starting the same day: the later recorded one.
    EXPECT_EQ(scheme(ben, kMonday), QStringLiteral("OpenLater"));
    EXPECT_EQ(scheme(ben, QStringLiteral("2026-03-01")), QStringLiteral("none"));
}

TEST_F(DiaryReadsTest, ARefusedWriteKeepsNoDeniedEventAndARefusedReadKeepsIt) {
    const Id id = bookVisit(visit(ann, kMonday, 600));
    store->setupFirstAdministrator(QStringLiteral("admin"), test::adminPassphrase());
    test::addAccount(*store, QStringLiteral("bill"), QStringLiteral("Billing"), {practice});
    store->signOut();
    ASSERT_TRUE(store->signIn(QStringLiteral("bill"), test::testPassphrase()));
    const QString denied = QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='denied'");
    const auto before = count(denied);
    EXPECT_EQ(refusal([&] { diary().updateBooking(practice, id, false); }),
              QStringLiteral("Your local account does not have access to this action."));
    EXPECT_EQ(status(id), QStringLiteral("Booked"));
    // The denied event does not survive a refused change, while the refused read below leaves one
    // behind.
    EXPECT_EQ(count(denied), before);
    EXPECT_EQ(refusal([&] { diary().diary(practice, kMonday); }),
              QStringLiteral("Your local account does not have access to this action."));
    EXPECT_EQ(count(denied), before + 1);
}

}  // namespace
