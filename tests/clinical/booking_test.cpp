/*
 * Checks when the diary accepts, refuses or moves an appointment, and what it records. The tests
 * build details with visit() or branchVisit(), pass them through tryBook() or tryMove(), and
 * compare the text that comes back; some then read the appointment, event and audit rows. Times
 * are minutes from midnight and days are ISO text, so 600 on kMonday is 10:00 on 2026-03-02. An
 * accepted attempt stays in the database, so the order of attempts within a test matters.
 */
#include "clinical/diary_fixture.h"

#include <gmock/gmock.h>

using namespace qb;
using qb::test::kMonday;
using qb::test::refusal;

namespace {

// Must equal the text refusal() gives for a call that goes through, so accepted and refused
// attempts can be compared in the same way.
const QString kAccepted = QStringLiteral("(accepted)");
// One text covers three kinds of clash, so a test that wants to prove one of them must make the
// other two differ.
const QString kTaken = QStringLiteral("Patient, practitioner or room already booked for this time.");
const QString kCheck = QStringLiteral("Check date, time, practitioner and room.");
const QString kHours = QStringLiteral("The appointment is outside this branch’s opening hours.");
const QString kLeave = QStringLiteral("The practitioner is on leave for this date.");

class BookingTest : public test::DiaryTest {
protected:
    // Turns one attempt into text. A success is a real booking that holds its slot for the rest of
    // the test.
    QString tryBook(const BookingDetails& details) {
        return refusal([&] { diary().book(practice, details); });
    }
    // The id must belong to an existing row, because the optional result is dereferenced directly.
    Row appointment(Id id) {
        return *store->database.one(QStringLiteral("SELECT * FROM appointments WHERE id=?"), {id});
    }
};

// A slot includes its start but not its finish: 600 to 630 and 630 to 660 only touch, so both fit,
// although they share practitioner and room.
TEST_F(BookingTest, HalfOpenSlots) {
    EXPECT_EQ(tryBook(visit(ann, kMonday, 600)), kAccepted);
    EXPECT_EQ(tryBook(visit(ben, kMonday, 630)), kAccepted);
    // Taken after two successful bookings. The refused one must leave this number unchanged, and
    // the event count equals it because each booking writes exactly one event.
    const auto before = count(QStringLiteral("SELECT COUNT(*) FROM appointments"));
    // A new patient at 615 to 645 overlaps both earlier visits through the practitioner and room
    // alone.
    EXPECT_EQ(tryBook(visit(addPatient(QStringLiteral("Cara")), kMonday, 615)), kTaken);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM appointments")), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM appointment_events")), before);
}

// One held visit at 600 to 630 is given each status in turn, and another patient tries 610 to 640
// with the same practitioner and room.
TEST_F(BookingTest, OnlyBookedAndArrivedOccupyASlot) {
    const Id held = bookVisit(visit(ann, kMonday, 600));
    for (const auto& [status, outcome] :
         {std::pair{"Cancelled", kAccepted}, std::pair{"NoShow", kAccepted}, std::pair{"Completed", kAccepted},
          std::pair{"Arrived", kTaken}, std::pair{"Booked", kTaken}}) {
        setStatus(held, QLatin1String(status));
        EXPECT_EQ(tryBook(visit(ben, kMonday, 610)), outcome) << status;
        // Frees the slot that an accepted attempt has just taken. Without this, Ben's own earlier
        // booking would cause the later refusals, whatever the status of the held visit.
        store->database.run(QStringLiteral("UPDATE appointments SET status='Cancelled' WHERE file=?"), {ben});
    }
}

// Two overlapping visits clash when they share the patient, the practitioner or the room. Each
// attempt here shares at most one of these with Ann's visit at the first branch.
TEST_F(BookingTest, WhatAnOverlapSharesDecides) {
    withBranch();
    const Id second = store->addBranch(practice, QStringLiteral("North"), QString(), QString());
    const Id northDoctor = store->savePractitioner(practice, {.branch = second,
                                                              .displayName = QStringLiteral("Dr B Naidoo"),
                                                              .discipline = QStringLiteral("GP"),
                                                              .registrationNumber = QStringLiteral("MP 2"),
                                                              .effectiveDate = QStringLiteral("2020-01-01")});
    const Id northRoom = store->addRoom(practice, second, QStringLiteral("Room 1"));
    bookVisit(branchVisit(ann, kMonday, 600));
    // Builds a visit at the second branch with its own practitioner and room, so only the patient
    // can be common to both branches.
    auto north = [&](Id file) {
        BookingDetails details = visit(file, kMonday, 600);
        details.resources = {.branchId = second, .practitionerId = northDoctor, .roomId = northRoom};
        return details;
    };
    // The same patient at another branch, practitioner and room; the same room name at another branch.
    EXPECT_EQ(tryBook(north(ann)), kTaken);
    // Both rooms are called "Room 1", yet the booking is accepted: rooms of different branches are
    // told apart by more than their name.
    EXPECT_EQ(tryBook(north(ben)), kAccepted);
    // The same practitioner, by id, at another branch.
    store->savePractitioner(practice, moyo(second), practitioner);
    // Cara is new, Room 2 is new and the practitioner is replaced below, so Ben's visit shares
    // nothing with this one. Only the practitioner of Ann's 600 to 630 visit can block 615 to 645.
    BookingDetails sameDoctor = north(addPatient(QStringLiteral("Cara")));
    sameDoctor.start = 615;
    sameDoctor.resources.practitionerId = practitioner;
    sameDoctor.resources.roomId = store->addRoom(practice, second, QStringLiteral("Room 2"));
    EXPECT_EQ(tryBook(sameDoctor), kTaken);
}

// With no branch in the practice, the typed names are what is stored. Outer spaces are dropped and
// inner runs of spaces or tabs become one space.
TEST_F(BookingTest, TypedNamesWithoutBranches) {
    auto typed = visit(ann, kMonday, 600);
    typed.practitioner = QStringLiteral("  Dr   Jones ");
    typed.room = QStringLiteral(" Room\t 1 ");
    typed.appointmentType = QStringLiteral(" Consultation ");
    const Row row = appointment(bookVisit(typed));
    EXPECT_EQ(row.text(QStringLiteral("practitioner")), QStringLiteral("Dr Jones"));
    EXPECT_EQ(row.text(QStringLiteral("room")), QStringLiteral("Room 1"));
    EXPECT_EQ(row.text(QStringLiteral("appointment_type")), QStringLiteral("Consultation"));
    // Without a branch the text columns are stored empty, while the branch id stays null.
    EXPECT_EQ(row.text(QStringLiteral("branch_name")), QString());
    EXPECT_EQ(row.text(QStringLiteral("practitioner_registration")), QString());
    EXPECT_TRUE(row.isNull(QStringLiteral("branch_id")));
    EXPECT_EQ(row.text(QStringLiteral("status")), QStringLiteral("Booked"));

    // Room names that differ only in case block each other.
    auto sameRoom = visit(ben, kMonday, 610);
    // Patient and practitioner both differ from the first visit, which leaves the room as the only
    // possible clash for 610 to 640.
    sameRoom.practitioner = QStringLiteral("Dr Other");
    sameRoom.room = QStringLiteral("ROOM 1");
    EXPECT_EQ(tryBook(sameRoom), kTaken);
}

// Covers the checks on the details themselves. Only the first case is accepted, and the others use
// different days, so no overlap can hide the expected answer.
TEST_F(BookingTest, BasicChecks) {
    struct Case {
        // Kept as text so that malformed days can be tried: 2025-02-30 does not exist, and
        // 2026-3-3 lacks the leading zeros.
        const char* day;
        // A visit may end exactly at midnight but not after it: 1410 + 30 = 1440 is accepted, 1425
        // + 30 = 1455 is refused.
        int start;
        int duration;
        const char* room;
        QString outcome;
    } cases[] = {
        {"2026-03-02", 1410, 30, "Room 1", kAccepted}, {"2026-03-03", 1425, 30, "Room 1", kCheck},
        {"2026-03-03", 600, 0, "Room 1", kCheck},      {"2026-03-03", -1, 30, "Room 1", kCheck},
        {"2025-02-30", 600, 30, "Room 1", kCheck},     {"2026-03-03", 600, 30, "   ", kCheck},
        {"2026-3-3", 600, 30, "Room 1", kCheck},
    };
    for (const Case& c : cases) {
        auto details = visit(ann, QLatin1String(c.day), c.start, c.duration);
        details.room = QLatin1String(c.room);
        EXPECT_EQ(tryBook(details), c.outcome) << c.day << " " << c.start << "+" << c.duration;
    }
    auto noPractitioner = visit(ann, QStringLiteral("2026-03-04"), 600);
    // A name of spaces only counts as missing, just like the blank room above.
    noPractitioner.practitioner = QStringLiteral(" ");
    EXPECT_EQ(tryBook(noPractitioner), kCheck);
    // The largest 32-bit duration must be refused as well; 600 added to it no longer fits in an
    // int.
    EXPECT_EQ(tryBook(visit(ann, QStringLiteral("2026-03-04"), 600, 2147483647)), kCheck);
}

// Ann asks for the same Monday slot almost throughout. That works because no attempt in this test
// succeeds, so none is refused for an overlap.
TEST_F(BookingTest, BranchAndResourceRules) {
    auto withIds = visit(ann, kMonday, 600);
    // The practice has no branch yet, and a room id without a branch id is refused before the room
    // itself matters.
    withIds.resources.roomId = 1;
    EXPECT_EQ(tryBook(withIds), QStringLiteral("Choose a branch before selecting its resources."));

    withBranch();
    // Once the practice has a branch, typed names alone are no longer enough.
    EXPECT_EQ(tryBook(visit(ann, kMonday, 600)), QStringLiteral("Choose a branch for this appointment."));
    auto noRoom = branchVisit(ann, kMonday, 600);
    // The branch and practitioner ids stay set, so the missing room is the sole reason for the
    // refusal.
    noRoom.resources.roomId.reset();
    EXPECT_EQ(tryBook(noRoom), QStringLiteral("Choose an active branch, practitioner and room."));
    auto closedBranch = branchVisit(ann, kMonday, 600);
    store->database.run(QStringLiteral("UPDATE branches SET active=0 WHERE id=?"), {branch});
    EXPECT_EQ(tryBook(closedBranch), QStringLiteral("Choose an active branch, practitioner and room."));
    // The branch is made active again, or the cases below would stop at this same refusal.
    store->database.run(QStringLiteral("UPDATE branches SET active=1 WHERE id=?"), {branch});

    const Id other = store->addBranch(practice, QStringLiteral("North"), QString(), QString());
    auto foreignRoom = branchVisit(ann, kMonday, 600);
    // The room is active but belongs to the other branch. It gets the same answer as a
    // practitioner who is inactive.
    foreignRoom.resources.roomId = store->addRoom(practice, other, QStringLiteral("Room 9"));
    EXPECT_EQ(tryBook(foreignRoom), QStringLiteral("The selected resource is no longer active at this branch."));
    store->database.run(QStringLiteral("UPDATE practitioners SET active=0 WHERE id=?"), {practitioner});
    EXPECT_EQ(tryBook(branchVisit(ann, kMonday, 600)),
              QStringLiteral("The selected resource is no longer active at this branch."));
    store->database.run(QStringLiteral("UPDATE practitioners SET active=1 WHERE id=?"), {practitioner});

    // The registration from moyo() starts on 2020-01-01, so this is the last day without one.
    EXPECT_EQ(tryBook(branchVisit(ann, QStringLiteral("2019-12-31"), 600)),
              QStringLiteral("No practitioner registration is valid on the service date."));
}

// A branch booking copies names and registration numbers into its own row. The copy depends on the
// day of the visit, not on which numbers were saved last.
TEST_F(BookingTest, ABranchBookingTakesTheResourcesNamesAndTheRegistrationOfTheDay) {
    withBranch();
    // New numbers from 1 April: the snapshot follows the service day, the later period winning.
    PractitionerDetails fromApril = moyo(branch);
    // The registration number stays MP 1, so the PCNS and group numbers are what tell the two
    // periods apart.
    fromApril.pcnsNumber = QStringLiteral("PCNS 2");
    fromApril.groupNumber = QStringLiteral("G2");
    fromApril.effectiveDate = QStringLiteral("2026-04-01");
    store->savePractitioner(practice, fromApril, practitioner);
    // Booked after the April numbers were saved, yet it must still carry the older ones, since
    // 2026-03-02 lies before their effective date.
    const Row march = appointment(bookVisit(branchVisit(ann, kMonday, 600)));
    EXPECT_EQ(march.text(QStringLiteral("practitioner")), QStringLiteral("Dr A Moyo"));
    EXPECT_EQ(march.text(QStringLiteral("room")), QStringLiteral("Room 1"));
    EXPECT_EQ(march.text(QStringLiteral("branch_name")), QStringLiteral("Main"));
    EXPECT_EQ(march.text(QStringLiteral("practitioner_registration")), QStringLiteral("MP 1"));
    EXPECT_EQ(march.text(QStringLiteral("practitioner_pcns")), QStringLiteral("PCNS 1"));
    EXPECT_EQ(march.text(QStringLiteral("practitioner_group")), QStringLiteral("G1"));
    EXPECT_EQ(march.integer(QStringLiteral("room_id")), room);
    // On 2026-04-06 both effective dates have passed, and the one from 2026-04-01 wins over the
    // one from 2020-01-01.
    const Row april = appointment(bookVisit(branchVisit(ann, QStringLiteral("2026-04-06"), 600)));
    EXPECT_EQ(april.text(QStringLiteral("practitioner_pcns")), QStringLiteral("PCNS 2"));
    EXPECT_EQ(april.text(QStringLiteral("practitioner_group")), QStringLiteral("G2"));

    const Row event = *store->database.one(QStringLiteral("SELECT * FROM appointment_events WHERE appointment_id=?"),
                                           {march.integer(QStringLiteral("id"))});
    EXPECT_EQ(event.text(QStringLiteral("action")), QStringLiteral("booked"));
    EXPECT_EQ(event.text(QStringLiteral("to_day")), kMonday);
    EXPECT_EQ(event.integer(QStringLiteral("to_start")), 600);
    EXPECT_EQ(event.integer(QStringLiteral("to_finish")), 630);
    // A first booking has no earlier slot, so the from side of its event is null rather than zero
    // or empty.
    EXPECT_TRUE(event.isNull(QStringLiteral("from_day")));
    EXPECT_EQ(event.text(QStringLiteral("detail")), QString());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='booked' AND "
                                   "entity='appointment' AND entity_id=?"),
                    {march.text(QStringLiteral("id"))}),
              1);
}

// The whole visit must fit within the hours. Ending at 990 + 30 = 1020 is accepted while 1000 + 30
// = 1030 is refused; starting at 480 is accepted while 479 is refused.
TEST_F(BookingTest, OpeningHours) {
    withBranch();
    struct Case {
        const char* day;
        int start;
        int duration;
        QString outcome;
    } cases[] = {
        {"2026-03-02", 990, 30, kAccepted}, {"2026-03-03", 1000, 30, kHours}, {"2026-03-04", 480, 30, kAccepted},
        {"2026-03-05", 479, 30, kHours},    {"2026-03-07", 600, 30, kHours},  // a closed Saturday
    };
    // Every case has its own day, so an accepted visit cannot clash with the next one.
    for (const Case& c : cases)
        EXPECT_EQ(tryBook(branchVisit(ann, QLatin1String(c.day), c.start, c.duration)), c.outcome) << c.day;
    // Weekday 5 is Friday, the day of 2026-03-06. A day with no hours row counts as closed, not as
    // open without limits.
    store->database.run(QStringLiteral("DELETE FROM branch_hours WHERE branch_id=? AND weekday=5"), {branch});
    EXPECT_EQ(tryBook(branchVisit(ann, QStringLiteral("2026-03-06"), 600)), kHours);
}

// Leave is matched by name, ignoring case and extra spaces. First and last day are both Monday
// here, so exactly one day is blocked, and the days on either side are accepted.
TEST_F(BookingTest, LeaveBlocksTheNormalisedNameOnItsDaysOnly) {
    diary().addPractitionerLeave(practice, QStringLiteral("  Dr   Jones "), kMonday, kMonday, QString());
    auto shouting = visit(ann, kMonday, 600);
    shouting.practitioner = QStringLiteral("DR JONES");
    EXPECT_EQ(tryBook(shouting), kLeave);
    shouting.day = QStringLiteral("2026-03-03");
    EXPECT_EQ(tryBook(shouting), kAccepted);
    shouting.day = QStringLiteral("2026-03-01");
    EXPECT_EQ(tryBook(shouting), kAccepted);
}

// With a practitioner id in the details, leave is compared with the display name of that
// practitioner. The typed name has no say, and Tuesday lies inside the Monday to Wednesday leave.
TEST_F(BookingTest, LeaveBlocksABranchBookingByDisplayName) {
    withBranch();
    diary().addPractitionerLeave(practice, QStringLiteral("dr a moyo"), kMonday, QStringLiteral("2026-03-04"),
                                 QStringLiteral("Conference"));
    auto typedOther = branchVisit(ann, QStringLiteral("2026-03-03"), 600);
    typedOther.practitioner = QStringLiteral("whoever was typed");
    EXPECT_EQ(tryBook(typedOther), kLeave);
}

class MoveTest : public BookingTest {
protected:
    // The duration comes before the start here, the reverse of visit(). Both are plain ints, so
    // swapping them compiles without complaint.
    QString tryMove(Id id, const QString& day, int duration, int start) {
        return refusal([&] { diary().rescheduleBooking(practice, id, day, duration, start); });
    }
};

// Moves one visit twice, from 600 to 615 on Monday and then to Saturday, and checks the row and
// the history that the moves leave behind.
TEST_F(MoveTest, AMoveOverlappingItsOwnSlotKeepsEverythingButTheSlot) {
    withBranch();
    const Id id = bookVisit(branchVisit(ann, kMonday, 600));
    // The new slot 615 to 645 overlaps the old 600 to 630. It is accepted because an appointment
    // does not clash with itself.
    EXPECT_EQ(tryMove(id, kMonday, 30, 630 - 15), kAccepted);
    // A closed Saturday and a day without a valid registration are no obstacle to a move.
    store->database.run(QStringLiteral("UPDATE practitioner_registrations SET valid_to='2026-03-05'"));
    // Saturday is closed and the registration ended on 2026-03-05. A new booking would be refused
    // here, but a move is not held to either rule.
    EXPECT_EQ(tryMove(id, QStringLiteral("2026-03-07"), 30, 600), kAccepted);
    const Row row = appointment(id);
    EXPECT_EQ(row.text(QStringLiteral("day")), QStringLiteral("2026-03-07"));
    EXPECT_EQ(row.integer(QStringLiteral("finish")), 630);
    // The number copied at booking time is kept, although the registration behind it has ended by
    // the new day.
    EXPECT_EQ(row.text(QStringLiteral("practitioner_registration")), QStringLiteral("MP 1"));
    EXPECT_EQ(row.integer(QStringLiteral("practitioner_id")), practitioner);
    EXPECT_EQ(row.text(QStringLiteral("status")), QStringLiteral("Booked"));

    const Rows events = store->database.rows(
        QStringLiteral("SELECT * FROM appointment_events WHERE appointment_id=? ORDER BY id"), {id});
    // One booking event plus two events for each of the two moves makes 1 + 2 + 2 = 5. The assert
    // ends the test before the indexes below could run past the end.
    ASSERT_EQ(events.size(), 5u);
    const Row& moved = events[3];
    const Row& reminders = events[4];
    EXPECT_EQ(moved.text(QStringLiteral("action")), QStringLiteral("rescheduled"));
    EXPECT_EQ(moved.text(QStringLiteral("from_day")), kMonday);
    // The second move starts from the slot the first one set, so the event shows 615 to 645 and
    // not the original 600 to 630.
    EXPECT_EQ(moved.integer(QStringLiteral("from_start")), 615);
    EXPECT_EQ(moved.integer(QStringLiteral("from_finish")), 645);
    EXPECT_EQ(moved.text(QStringLiteral("to_day")), QStringLiteral("2026-03-07"));
    EXPECT_EQ(moved.integer(QStringLiteral("to_start")), 600);
    EXPECT_EQ(moved.text(QStringLiteral("detail")),
              QStringLiteral("Obsolete reminders for the previous slot are cancelled."));
    EXPECT_EQ(reminders.text(QStringLiteral("action")), QStringLiteral("reminders-cancelled"));
    EXPECT_EQ(reminders.integer(QStringLiteral("from_start")), 615);
    // Cancelling reminders concerns the old slot only, so this event has no target day.
    EXPECT_TRUE(reminders.isNull(QStringLiteral("to_day")));
    EXPECT_EQ(reminders.text(QStringLiteral("detail")),
              QStringLiteral("Previous booking reminders are obsolete after the move."));
    // Each move is audited once, even though it writes two appointment events.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='rescheduled' AND entity_id=?"),
                    {QString::number(id)}),
              2);
}

// A refused move changes nothing. Ann holds 600 to 645, Ben 700 to 730 with the same practitioner
// and room, and Tuesday is a day of leave.
TEST_F(MoveTest, Refusals) {
    const Id id = bookVisit(visit(ann, kMonday, 600, 45));
    bookVisit(visit(ben, kMonday, 700));
    diary().addPractitionerLeave(practice, QStringLiteral("Dr Jones"), QStringLiteral("2026-03-03"),
                                 QStringLiteral("2026-03-03"), QString());
    // 1410 + 45 = 1455 runs past midnight.
    EXPECT_EQ(tryMove(id, kMonday, 45, 1410), kCheck);
    EXPECT_EQ(tryMove(id, QStringLiteral("2026-03-03"), 45, 600), kLeave);
    // 690 + 45 = 735 reaches into Ben's visit, which starts at 700.
    EXPECT_EQ(tryMove(id, kMonday, 45, 690), kTaken);
    for (const char* status : {"Arrived", "Cancelled", "NoShow", "Completed"}) {
        setStatus(id, QLatin1String(status));
        // Wednesday is free and has no leave, so the status alone stops the move. An arrived visit
        // holds its slot but can no longer be moved.
        EXPECT_EQ(tryMove(id, QStringLiteral("2026-03-04"), 45, 600),
                  QStringLiteral("Only a booked visit can be moved."));
    }
    EXPECT_EQ(appointment(id).integer(QStringLiteral("start")), 600);
    // Only the booking event exists: refused moves write none, and setStatus() changes the row
    // directly.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM appointment_events WHERE appointment_id=?"), {id}), 1);
}

}  // namespace
