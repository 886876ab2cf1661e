/*
 * Covers two parts of the diary: the waitlist, whose entries end by being booked or cancelled, and
 * practitioner leave, which blocks bookings by date. An entry leaves the list once it is used, but
 * its row stays with a new status, and using it again is refused. A booking that is refused must
 * leave its entry waiting. Leave affects later bookings and moves, not the appointments already
 * made. Refused input is checked by its exact message and by the rows and audit events it must not
 * add.
 */
#include "clinical/diary_fixture.h"

#include <gmock/gmock.h>

using namespace qb;
using qb::test::kMonday;
using qb::test::refusal;
using ::testing::ElementsAre;

namespace {

// Shared by booking and cancelling, and the same whether the entry was booked or cancelled before.
const QString kNoLongerWaiting = QStringLiteral("This waitlist entry is no longer waiting.");

using WaitlistTest = test::DiaryTest;

TEST_F(WaitlistTest, EntriesWaitInTheOrderAdded) {
    // Ben is added before Ann, so a list sorted by name would fail here. The spaces around the
    // notes are trimmed.
    const Id first = diary().addWaitlist(practice, ben, QStringLiteral("  mornings  "), QStringLiteral("2026-04-01"));
    const Id second = diary().addWaitlist(practice, ann, QString(), QString());
    const Rows rows = diary().waitlist(practice);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].integer(QStringLiteral("id")), first);
    EXPECT_EQ(rows[0].text(QStringLiteral("name")), QStringLiteral("Ben Brown"));
    EXPECT_EQ(rows[0].text(QStringLiteral("notes")), QStringLiteral("mornings"));
    EXPECT_EQ(rows[1].integer(QStringLiteral("id")), second);
    // An empty preferred day is stored as null, not as empty text.
    EXPECT_TRUE(rows[1].isNull(QStringLiteral("preferred_day")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE entity='waitlist' AND action='created'")),
              2);

    // Unlike the notes, the date is not trimmed: a leading space is enough to refuse it, as is a
    // day that is not in the calendar.
    for (const char* bad : {" 2026-04-01", "2026-02-30"})
        EXPECT_EQ(refusal([&] { diary().addWaitlist(practice, ann, QString(), QLatin1String(bad)); }),
                  QStringLiteral("Enter a valid preferred date."));
    EXPECT_EQ(refusal([&] { diary().addWaitlist(practice, 99, QString(), QString()); }),
              QStringLiteral("Patient file was not found in this practice."));
    EXPECT_EQ(diary().waitlist(practice).size(), 2u);
}

TEST_F(WaitlistTest, BookingAnEntryAtNine) {
    withBranch();
    const Id entry = diary().addWaitlist(practice, ann, QString(), QString());
    const BookingResources resources{.branchId = branch, .practitionerId = practitioner, .roomId = room};
    // The call gives no time: the visit starts at minute 540, which is 9 × 60 or 09:00, and ends
    // 30 minutes later at 570.
    const Id id = diary().bookFromWaitlist(practice, entry, kMonday, QStringLiteral("Dr A Moyo"),
                                           QStringLiteral("Room 1"), resources);
    const Row row = *store->database.one(QStringLiteral("SELECT * FROM appointments WHERE id=?"), {id});
    EXPECT_EQ(row.integer(QStringLiteral("start")), 540);
    EXPECT_EQ(row.integer(QStringLiteral("finish")), 570);
    // The call passes the branch by its id, yet the appointment also carries the branch's name.
    EXPECT_EQ(row.text(QStringLiteral("branch_name")), QStringLiteral("Main"));
    EXPECT_TRUE(diary().waitlist(practice).empty());
    EXPECT_EQ(store->database.scalar(QStringLiteral("SELECT status FROM waitlist WHERE id=?"), {entry}).text(),
              QStringLiteral("Booked"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE entity='waitlist' AND action='booked' "
                                   "AND entity_id=?"),
                    {QString::number(entry)}),
              1);
    // The 09:00 slot is now taken too, but the message is about the entry, so the entry's state is
    // checked before the slot.
    EXPECT_EQ(refusal([&] {
                  diary().bookFromWaitlist(practice, entry, kMonday, QStringLiteral("Dr A Moyo"),
                                           QStringLiteral("Room 1"), resources);
              }),
              kNoLongerWaiting);
    EXPECT_EQ(refusal([&] { diary().cancelWaitlist(practice, entry); }), kNoLongerWaiting);

    // A refused booking leaves the entry waiting.
    const Id taken = diary().addWaitlist(practice, ben, QString(), QString());
    // Ben's entry asks for the practitioner, room and time that Ann's booking already holds.
    EXPECT_EQ(refusal([&] {
                  diary().bookFromWaitlist(practice, taken, kMonday, QStringLiteral("Dr A Moyo"),
                                           QStringLiteral("Room 1"), resources);
              }),
              QStringLiteral("Patient, practitioner or room already booked for this time."));
    EXPECT_EQ(diary().waitlist(practice).size(), 1u);
}

TEST_F(WaitlistTest, RemovingAnEntry) {
    const Id entry = diary().addWaitlist(practice, ann, QString(), QString());
    diary().cancelWaitlist(practice, entry);
    EXPECT_TRUE(diary().waitlist(practice).empty());
    EXPECT_EQ(refusal([&] { diary().cancelWaitlist(practice, entry); }), kNoLongerWaiting);
    // Nothing is booked in this test, so the slot is free and the refusal can come only from the
    // cancelled entry.
    EXPECT_EQ(refusal([&] {
                  diary().bookFromWaitlist(practice, entry, kMonday, QStringLiteral("Dr Jones"),
                                           QStringLiteral("Room 1"));
              }),
              kNoLongerWaiting);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE entity='waitlist' AND action='cancelled'")),
              1);
}

using LeaveTest = test::DiaryTest;

TEST_F(LeaveTest, RecordingLeave) {
    const QString refused = QStringLiteral("Check the practitioner and leave dates.");
    // Leave of a single day is allowed, with start and end the same. An end before the start, a
    // day that does not exist, a blank name and a date with a leading space are each refused.
    struct Case {
        const char* name;
        const char* start;
        const char* end;
        QString outcome;
    } cases[] = {
        {"Dr Jones", "2026-03-02", "2026-03-02", QStringLiteral("(accepted)")},
        {"Dr Jones", "2026-03-03", "2026-03-02", refused},
        {"Dr Jones", "2026-02-30", "2026-03-02", refused},
        {"   ", "2026-03-02", "2026-03-02", refused},
        {"Dr Jones", " 2026-03-02", "2026-03-02", refused},
        {"  Dr   Khumalo ", "2025-12-01", "2025-12-24", QStringLiteral("(accepted)")},
    };
    // A call that goes through gives "(accepted)" in place of a message, so one loop can check
    // both outcomes.
    for (const Case& c : cases)
        EXPECT_EQ(refusal([&] {
                      diary().addPractitionerLeave(practice, QLatin1String(c.name), QLatin1String(c.start),
                                                   QLatin1String(c.end), QStringLiteral(" course "));
                  }),
                  c.outcome)
            << c.name << " " << c.start;
    std::vector<QString> names;
    const Rows rows = diary().practitionerLeave(practice);
    for (const Row& row : rows) names.push_back(row.text(QStringLiteral("practitioner")));
    // Dr Khumalo was entered last but is listed first, and that leave is also the earlier one. The
    // name has lost its outer spaces, and the run of spaces inside it has become one.
    EXPECT_THAT(names, ElementsAre(QStringLiteral("Dr Khumalo"), QStringLiteral("Dr Jones")));
    EXPECT_EQ(rows[0].text(QStringLiteral("reason")), QStringLiteral("course"));
    // The leave is tied to the practitioner by name alone, with no id beside it.
    EXPECT_TRUE(rows[0].isNull(QStringLiteral("practitioner_id")));
    // Six attempts, four of them refused: a refused one leaves no audit event.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE entity='practitioner-leave'")), 2);
}

TEST_F(LeaveTest, LeaveOverExistingBookingsChangesNone) {
    const Id id = bookVisit(visit(ann, kMonday, 600));
    diary().addPractitionerLeave(practice, QStringLiteral("Dr Jones"), kMonday, kMonday, QString());
    EXPECT_EQ(store->database.scalar(QStringLiteral("SELECT status FROM appointments WHERE id=?"), {id}).text(),
              QStringLiteral("Booked"));
    // A move is checked against leave afresh, even within the same day, so this visit keeps its
    // old time but cannot be given another one.
    EXPECT_EQ(refusal([&] { diary().rescheduleBooking(practice, id, kMonday, 30, 660); }),
              QStringLiteral("The practitioner is on leave for this date."));
}

}  // namespace
