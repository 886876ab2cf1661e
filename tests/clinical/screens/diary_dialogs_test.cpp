/*
 * Takes the diary's booking, leave, waitlist and move dialogs through refusals and successful
 * saves. A test shows the diary first, opens a dialog from it, and then reads either the dialog's
 * error label or the outcome in the diary line, the snack bar or the database. The diary's current
 * day feeds the booking and waitlist dialogs, so changing it changes where they book. A refused
 * save leaves the dialog open and writes no appointment, which is why several tests correct one
 * field and save again.
 */
#include "clinical/screens/diary_screen_fixture.h"

#include <gtest/gtest.h>
#include <QCalendarWidget>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>

namespace qb::test {
namespace {

const QString kSelectAndTime = QStringLiteral("Select a patient and enter a time in HH:mm format.");

class DiaryDialogsTest : public DiaryScreenTest {
protected:
    QDialog* openBooking() {
        screen.click(QStringLiteral("bookVisit"));
        return screen.dialog(QStringLiteral("bookingDialog"));
    }
    QComboBox* combo(const char* name, QWidget* within) { return screen.find<QComboBox>(QLatin1String(name), within); }
    // Chooses Ann, the branch's practitioner and room in an open booking dialog.
    void fillBooking(QDialog* booking) {
        screen.type(QStringLiteral("patientSearch"), QStringLiteral("Ann"), booking);
        auto* patients = screen.find<QListWidget>(QStringLiteral("patients"), booking);
        // The search must have found someone, because item(0) is null in an empty list. The signal
        // is emitted by hand in place of a mouse click on the item.
        emit patients->itemClicked(patients->item(0));
        choose(combo("practitioner", booking), 0);
        choose(combo("room", booking), 0);
    }
    std::int64_t appointments() { return count(QStringLiteral("SELECT COUNT(*) FROM appointments")); }
};

TEST_F(DiaryDialogsTest, BookingStartsOnTheDiarysDayAndRefusesAMissingPatientOrTime) {
    showDiary();
    QDialog* booking = openBooking();
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle"), booking), "Book visit  /  2026-03-02");
    EXPECT_EQ(screen.text(QStringLiteral("start"), booking), "09:00");
    EXPECT_EQ(combo("appointmentType", booking)->currentText(), "Consultation · 30 min");
    EXPECT_EQ(combo("duration", booking)->currentText(), "30 min");
    EXPECT_EQ(combo("repeat", booking)->currentText(), "Once");
    EXPECT_FALSE(combo("repeatEvery", booking)->isEnabled());
    EXPECT_EQ(combo("branch", booking)->currentText(), "Main");
    // The branch is filled in but the practitioner is not, so fillBooking has to choose one.
    EXPECT_EQ(combo("practitioner", booking)->currentIndex(), -1);
    EXPECT_EQ(combo("practitioner", booking)->itemText(0), "Dr A Moyo · GP");
    EXPECT_EQ(screen.focused(), "patientSearch");
    snapshot(QStringLiteral("booking"));

    // The preset time of 09:00 is valid, so the missing patient alone brings up the message.
    screen.click(QStringLiteral("save"), booking);
    EXPECT_EQ(screen.label(QStringLiteral("dialogError"), booking), kSelectAndTime);
    screen.type(QStringLiteral("patientSearch"), QStringLiteral("Nobody"), booking);
    EXPECT_EQ(screen.label(QStringLiteral("noMatch"), booking), "No match. Register the patient first.");
    fillBooking(booking);
    auto* patients = screen.find<QListWidget>(QStringLiteral("patients"), booking);
    ASSERT_EQ(patients->count(), 1);
    EXPECT_EQ(patients->item(0)->text(), QStringLiteral("Ann Smith  /  1980-01-01  /  #%1").arg(ann));
    EXPECT_TRUE(patients->item(0)->isSelected());
    // The patient is now chosen, which leaves the time as the only fault: the hour needs two
    // digits, so "9:30" is refused.
    screen.type(QStringLiteral("start"), QStringLiteral("9:30"), booking);
    screen.click(QStringLiteral("save"), booking);
    EXPECT_EQ(screen.label(QStringLiteral("dialogError"), booking), kSelectAndTime);
    EXPECT_EQ(appointments(), 0);

    auto* type = combo("appointmentType", booking);
    // The item's text also carries the length, as in "Consultation · 30 min", so only its start is
    // matched. Choosing the type changes the duration as well.
    choose(type, type->findText(QStringLiteral("Follow-up"), Qt::MatchStartsWith));
    EXPECT_EQ(combo("duration", booking)->currentText(), "15 min");
    // Spaces around the time are ignored, and the 15 minutes of a follow-up make the visit end at
    // 09:45.
    screen.type(QStringLiteral("start"), QStringLiteral(" 09:30 "), booking);
    screen.click(QStringLiteral("save"), booking);
    EXPECT_FALSE(isOpen(QStringLiteral("bookingDialog")));
    // No appointment existed before this save, so the highest id is the one just booked.
    const Id booked = store->database.scalar(QStringLiteral("SELECT MAX(id) FROM appointments")).integer();
    EXPECT_EQ(lineText(booked, QStringLiteral("time")), "09:30 – 09:45");
}

TEST_F(DiaryDialogsTest, LeaveBlocksBookingsAndASeriesFlagsTheVisitItMisses) {
    showDiary();
    screen.click(QStringLiteral("leave"));
    QDialog* leave = screen.dialog(QStringLiteral("leaveDialog"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle"), leave), "Practitioner leave");
    // Doubled spaces are reduced to one and the case is kept, so the entry reads "dr a moyo". It
    // still blocks bookings for "Dr A Moyo" further down.
    screen.type(QStringLiteral("practitioner"), QStringLiteral("dr a  moyo"), leave);
    screen.type(QStringLiteral("startDay"), QStringLiteral(" 2026-03-16"), leave);
    // The end lies a day before the start and is refused. The same day for both is accepted as
    // leave of one day.
    screen.type(QStringLiteral("endDay"), QStringLiteral("2026-03-15"), leave);
    screen.click(QStringLiteral("save"), leave);
    EXPECT_EQ(screen.label(QStringLiteral("dialogError"), leave), "Check the practitioner and leave dates.");
    screen.type(QStringLiteral("endDay"), QStringLiteral("2026-03-16 "), leave);
    screen.type(QStringLiteral("reason"), QStringLiteral("Congress"), leave);
    screen.click(QStringLiteral("save"), leave);
    // Saving leave keeps the dialog open, clears the earlier error and lists the new entry in the
    // same dialog.
    EXPECT_EQ(screen.label(QStringLiteral("dialogError"), leave), "");
    const QString entry = QStringLiteral("leave-%1").arg(diary().practitionerLeave(practice).at(0).integer("id"));
    EXPECT_EQ(screen.label(QStringLiteral("entryTitle"), screen.find<QWidget>(entry, leave)), "dr a moyo");
    EXPECT_EQ(screen.label(QStringLiteral("entryDetail"), screen.find<QWidget>(entry, leave)),
              "2026-03-16 to 2026-03-16  Congress");
    snapshot(QStringLiteral("leave"));
    screen.click(QStringLiteral("close"), leave);

    QDialog* booking = openBooking();
    fillBooking(booking);
    // Four weekly visits from 2026-03-02 fall on 03-02, 03-09, 03-16 and 03-23. The third meets
    // the leave day, so three are booked and one is flagged.
    choose(combo("repeat", booking), combo("repeat", booking)->findText(QStringLiteral("4 visits")));
    EXPECT_TRUE(combo("repeatEvery", booking)->isEnabled());
    EXPECT_EQ(combo("repeatEvery", booking)->currentText(), "1 week");
    screen.click(QStringLiteral("save"), booking);
    EXPECT_FALSE(isOpen(QStringLiteral("bookingDialog")));
    EXPECT_EQ(snackBar(), "1 visit(s) in this series could not be booked and were flagged.");
    EXPECT_EQ(appointments(), 3);

    // A booking takes its day from the diary, so the diary is first moved to the day of leave.
    screen.click(QStringLiteral("pickDate"));
    screen.find<QCalendarWidget>(QStringLiteral("calendar"))->setSelectedDate(QDate(2026, 3, 16));
    screen.click(QStringLiteral("pick"), screen.dialog(QStringLiteral("datePicker")));
    booking = openBooking();
    fillBooking(booking);
    screen.click(QStringLiteral("save"), booking);
    // A single visit on a leave day is refused outright and the dialog stays open, whereas the
    // series went ahead without that day.
    EXPECT_EQ(screen.label(QStringLiteral("dialogError"), booking), "The practitioner is on leave for this date.");
    EXPECT_TRUE(isOpen(QStringLiteral("bookingDialog")));
    EXPECT_EQ(appointments(), 3);
}

TEST_F(DiaryDialogsTest, TheWaitlistBooksAtNineOnTheDiarysDay) {
    showDiary();
    screen.click(QStringLiteral("waitlist"));
    QDialog* waitlist = screen.dialog(QStringLiteral("waitlistDialog"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle"), waitlist), "Appointment waitlist");
    EXPECT_EQ(screen.label(QStringLiteral("EmptyNote"), waitlist), "No patients waiting.");
    // Nothing can be added until a patient is chosen.
    EXPECT_FALSE(screen.find<QPushButton>(QStringLiteral("addWaitlist"), waitlist)->isEnabled());
    auto* patient = combo("patient", waitlist);
    for (const Id file : {ann, ben}) {
        choose(patient, patient->findData(qlonglong(file)));
        screen.type(QStringLiteral("notes"), QStringLiteral("Mornings"), waitlist);
        screen.click(QStringLiteral("addWaitlist"), waitlist);
    }
    const Rows waiting = diary().waitlist(practice);
    ASSERT_EQ(waiting.size(), 2U);
    QWidget* first = screen.find<QWidget>(QStringLiteral("waitlist-%1").arg(waiting[0].integer("id")), waitlist);
    EXPECT_EQ(screen.label(QStringLiteral("entryTitle"), first), QStringLiteral("Ann Smith · #%1").arg(ann));
    EXPECT_EQ(screen.label(QStringLiteral("entryDetail"), first), "2026-03-02  Mornings");
    EXPECT_EQ(screen.find<QPushButton>(QStringLiteral("book"), first)->text(), "Book 09:00");
    snapshot(QStringLiteral("waitlist"));

    // Booking takes the entry off the waitlist. The second row is looked up only after this click,
    // so the test does not depend on the rows surviving a booking.
    screen.click(QStringLiteral("book"), first);
    EXPECT_FALSE(screen.has(QStringLiteral("waitlist-%1").arg(waiting[0].integer("id"))));
    // The first practitioner now has 09:00 to 09:30.
    QWidget* second = screen.find<QWidget>(QStringLiteral("waitlist-%1").arg(waiting[1].integer("id")), waitlist);
    screen.click(QStringLiteral("book"), second);
    // Each entry is booked at 09:00 on the same day, so the second collides with the first. It
    // stays on the waitlist, and the message appears in the waitlist dialog itself.
    EXPECT_EQ(screen.label(QStringLiteral("dialogError"), waitlist),
              "Patient, practitioner or room already booked for this time.");
    EXPECT_TRUE(screen.has(QStringLiteral("waitlist-%1").arg(waiting[1].integer("id"))));
    screen.click(QStringLiteral("close"), waitlist);

    const Row booked = diary().diary(practice, kMonday).at(0);
    EXPECT_EQ(booked.integer("file"), ann);
    EXPECT_EQ(lineText(booked.integer("id"), QStringLiteral("time")), "09:00 – 09:30");
    // The test gave the entry only a patient and notes, so the practitioner, room, branch and
    // length of 30 minutes are defaults.
    EXPECT_EQ(lineText(booked.integer("id"), QStringLiteral("details")), "Dr A Moyo  /  Room 1  ·  Main");
}

TEST_F(DiaryDialogsTest, AMoveKeepsTheLengthAndIsRefusedOnceThePatientArrived) {
    // Starts are counted in minutes from midnight: 600 is 10:00, and 45 minutes make the visit end
    // at 10:45. Moved to 10:30, it must end at 11:15.
    const Id visit = bookVisit(branchVisit(ann, kMonday, 600, 45));
    showDiary();
    act(visit, LineAction::Move);
    QDialog* move = screen.dialog(QStringLiteral("rescheduleDialog"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle"), move), "Move visit  /  Ann Smith");
    EXPECT_EQ(screen.text(QStringLiteral("date"), move), "2026-03-02");
    EXPECT_EQ(screen.text(QStringLiteral("start"), move), "10:00");
    // The minutes need two digits as well, so "10:3" is refused.
    screen.type(QStringLiteral("start"), QStringLiteral("10:3"), move);
    screen.click(QStringLiteral("save"), move);
    EXPECT_EQ(screen.label(QStringLiteral("dialogError"), move), "Enter a time in HH:mm format.");
    screen.type(QStringLiteral("start"), QStringLiteral("10:30"), move);
    screen.click(QStringLiteral("save"), move);
    EXPECT_FALSE(isOpen(QStringLiteral("rescheduleDialog")));
    EXPECT_EQ(lineText(visit, QStringLiteral("time")), "10:30 – 11:15");

    act(visit, LineAction::Move);
    move = screen.dialog(QStringLiteral("rescheduleDialog"));
    // The visit changes while the move dialog is already open, so the refusal has to come from a
    // check made on saving and not from what the diary offered earlier.
    diary().updateBooking(practice, visit, false);
    screen.type(QStringLiteral("start"), QStringLiteral("11:00"), move);
    screen.click(QStringLiteral("save"), move);
    EXPECT_EQ(screen.label(QStringLiteral("dialogError"), move), "Only a booked visit can be moved.");
    EXPECT_EQ(screen.text(QStringLiteral("start"), move), "11:00");
    // 630 is 10 × 60 + 30, the start set by the first move; the refused 11:00 would have been 660.
    EXPECT_EQ(count(QStringLiteral("SELECT start FROM appointments WHERE id=?"), {visit}), 630);
}

}  // namespace
}  // namespace qb::test
