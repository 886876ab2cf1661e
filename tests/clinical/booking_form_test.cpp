/*
 * Drives the booking form through its setters and save, without any widgets, and checks its error
 * text and the appointments it stores. Without a branch the form books the typed practitioner and
 * room names; with one it needs records chosen by id. A refused save returns false and keeps the
 * form usable, so a test can correct one field and save again on the same object.
 */
#include "clinical/booking_form.h"
#include "clinical/diary_fixture.h"

using namespace qb;
using qb::test::kMonday;

namespace {

const QString kSelectAndTime = QStringLiteral("Select a patient and enter a time in HH:mm format.");

class BookingFormTest : public test::DiaryTest {
protected:
    // Counts in the table itself, so a refusal is shown to have stored nothing whatever the form
    // reports.
    std::int64_t appointments() { return count(QStringLiteral("SELECT COUNT(*) FROM appointments")); }
};

TEST(ClockText, TwoDigitHoursAndMinutes) {
    // Blanks around the text are allowed, and 9 * 60 + 30 gives 570.
    EXPECT_EQ(minuteOfClockText(QStringLiteral(" 09:30 ")), 570);
    EXPECT_EQ(minuteOfClockText(QStringLiteral("00:00")), 0);
    EXPECT_EQ(minuteOfClockText(QStringLiteral("23:59")), 1439);
    // Both parts need two digits and must be in range. The answer is nullopt and not 0, because 0
    // is midnight.
    for (const char* bad : {"9:30", "24:00", "09:60", "0930", "09:30:00", ""})
        EXPECT_EQ(minuteOfClockText(QLatin1String(bad)), std::nullopt) << bad;
}

TEST_F(BookingFormTest, StartsWithTheFirstBranchAndTypeByName) {
    withBranch();
    // Added after the fixture's branch but expected as the starting choice, so the form goes by
    // name and not by age.
    const Id earlier = store->addBranch(practice, QStringLiteral("Annex"), QString(), QString());
    BookingForm form(*store, practice, kMonday);
    EXPECT_EQ(form.branch(), earlier);
    EXPECT_EQ(form.appointmentType(), QStringLiteral("Consultation"));
    EXPECT_EQ(form.duration(), 30);
    EXPECT_EQ(form.startText(), QStringLiteral("09:00"));
    EXPECT_FALSE(form.repeatIntervalEnabled());

    form.setPractitioner(practitioner);
    form.setRoom(room);
    // Changing the branch drops the practitioner and room, which were chosen for the previous one.
    form.setBranch(branch);
    EXPECT_EQ(form.practitioner(), std::nullopt);
    EXPECT_EQ(form.room(), std::nullopt);
    // Choosing a type sets its duration, which can still be changed afterwards.
    form.chooseAppointmentType(QStringLiteral("Procedure"), 45);
    EXPECT_EQ(form.duration(), 45);
    form.setDuration(60);
    EXPECT_EQ(form.duration(), 60);
    form.selectPatient(ann);
    // Typing in the search drops the selected patient, so a booking cannot go to someone the text
    // no longer names.
    form.setPatientSearch(QStringLiteral("B"));
    EXPECT_EQ(form.patient(), std::nullopt);
}

TEST_F(BookingFormTest, RefusalsKeepTheFormOpenAndBookNothing) {
    BookingForm form(*store, practice, kMonday);
    form.setTypedPractitioner(QStringLiteral("Dr Jones"));
    form.setTypedRoom(QStringLiteral("Room 1"));
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.errorText(), kSelectAndTime);
    form.selectPatient(ann);
    form.setStartText(QStringLiteral("9:30"));
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.errorText(), kSelectAndTime);
    // 23:45 is a well-formed time, minute 1425, but a 30-minute visit would end at 1455, past
    // midnight at 1440. It therefore gets a different sentence from the malformed "9:30".
    form.setStartText(QStringLiteral("23:45"));
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.errorText(), QStringLiteral("Check date, time, practitioner and room."));
    EXPECT_EQ(appointments(), 0);

    form.setStartText(QStringLiteral(" 09:30 "));
    EXPECT_TRUE(form.save());
    EXPECT_EQ(form.errorText(), QString());
    EXPECT_EQ(form.seriesNotice(), QString());
    EXPECT_EQ(store->database.scalar(QStringLiteral("SELECT start FROM appointments")).integer(), 570);
}

TEST_F(BookingFormTest, ABranchNeedsAnActivePractitionerAndRoom) {
    withBranch();
    BookingForm form(*store, practice, kMonday);
    form.selectPatient(ann);
    form.setPractitioner(practitioner);
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.errorText(), QStringLiteral("Choose a practitioner and a room that are active at this branch."));
    form.setRoom(room);
    // Switched off after being chosen in the form, so save has to check the store again and not
    // rely on the earlier choice.
    store->database.run(QStringLiteral("UPDATE practitioners SET active=0"));
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.errorText(), QStringLiteral("Choose a practitioner and a room that are active at this branch."));
    EXPECT_EQ(appointments(), 0);
    store->database.run(QStringLiteral("UPDATE practitioners SET active=1"));
    // With a branch set, the typed name has no effect: the appointment stores the name of the
    // chosen practitioner.
    form.setTypedPractitioner(QStringLiteral("ignored"));
    EXPECT_TRUE(form.save());
    EXPECT_EQ(store->database.scalar(QStringLiteral("SELECT practitioner FROM appointments")).text(),
              QStringLiteral("Dr A Moyo"));
}

TEST_F(BookingFormTest, ASeriesReportsItsFlaggedVisits) {
    // The leave covers a single day, so one of the four visits is flagged and three are booked.
    // Save still returns true, and the notice tells of the gap.
    diary().addPractitionerLeave(practice, QStringLiteral("Dr Jones"), QStringLiteral("2026-03-16"),
                                 QStringLiteral("2026-03-16"), QString());
    BookingForm form(*store, practice, kMonday);
    form.selectPatient(ann);
    form.setTypedPractitioner(QStringLiteral("Dr Jones"));
    form.setTypedRoom(QStringLiteral("Room 1"));
    form.setRepeatCount(4);
    EXPECT_TRUE(form.repeatIntervalEnabled());
    EXPECT_TRUE(form.save());
    EXPECT_EQ(appointments(), 3);
    EXPECT_EQ(form.seriesNotice(), QStringLiteral("1 visit(s) in this series could not be booked and were flagged."));
}

TEST_F(BookingFormTest, ADatabaseErrorShowsTheFixedSentence) {
    // The trigger makes the database abort each insert, so the failure comes only after the form's
    // own checks have passed. Its text "disk trouble" must not reach the user.
    store->database.exec(
        QStringLiteral("CREATE TRIGGER refuse_all BEFORE INSERT ON appointments "
                       "BEGIN SELECT RAISE(ABORT,'disk trouble'); END"));
    BookingForm form(*store, practice, kMonday);
    form.selectPatient(ann);
    form.setTypedPractitioner(QStringLiteral("Dr Jones"));
    form.setTypedRoom(QStringLiteral("Room 1"));
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.errorText(), QStringLiteral("Unable to save this booking. Refresh and try again."));
}

}  // namespace
