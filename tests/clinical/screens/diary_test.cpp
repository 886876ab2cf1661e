/*
 * Drives the diary through its buttons, keys and painted lines, and checks the result on screen
 * and in the database. Tests book visits and choose the clock or account first, then call
 * showDiary, since the diary starts on the clock's day and offers what the signed-in account may
 * do. Appointment ids stay usable across a rebuilt diary, while dialogs and model indexes have to
 * be fetched again. Opened visits collect in visitsOpened, which showDiary does not clear, so its
 * size counts over the whole test.
 */
#include "clinical/screens/diary_screen_fixture.h"
#include "store/permissions.h"

#include <gtest/gtest.h>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

namespace qb::test {
namespace {

class DiaryTest : public DiaryScreenTest {
protected:
    QString shownDate() { return screen.find<QPushButton>(QStringLiteral("pickDate"))->text(); }
    bool enabled(const char* name) { return screen.find<QAbstractButton>(QLatin1String(name))->isEnabled(); }
    // Picks a day in the date picker.
    void pick(const QDate& day) {
        // The calendar only holds the choice; the click on "pick" is what moves the diary. Setting
        // a date and clicking "cancel" instead leaves the shown day alone.
        screen.click(QStringLiteral("pickDate"));
        QDialog* picker = screen.dialog(QStringLiteral("datePicker"));
        screen.find<QCalendarWidget>(QStringLiteral("calendar"), picker)->setSelectedDate(day);
        screen.click(QStringLiteral("pick"), picker);
    }
    // The start is in minutes after midnight: 540 reads as 09:00 and, with the default length of
    // half an hour, the line shows 09:00 – 09:30.
    Id bookedAt(Id file, const QString& day, int start) { return bookVisit(branchVisit(file, day, start)); }
    // The tooltip the pointer shows over an action of a line.
    QString toolTipAt(Id appointment, LineAction action) {
        const QPoint where = list()->actionRect(line(appointment), action).center();
        // A help event sent straight to the viewport stands for the resting pointer, so no hover
        // delay has to pass. Nothing scrolls here, unlike in act, so the line must already be in
        // view.
        QHelpEvent help(QEvent::ToolTip, where, list()->viewport()->mapToGlobal(where));
        QCoreApplication::sendEvent(list()->viewport(), &help);
        // The tooltip is one for the whole application, so a tip from an earlier call may still be
        // up. Ask about an action without a tip before one that has a tip.
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    // Turns a name from actions() back into its action by comparing it with actionName of each
    // candidate. A new action has to be added to this list, or its name fails the test.
    static LineAction actionOf(const QString& name) {
        for (const LineAction action :
             {LineAction::CheckIn, LineAction::Move, LineAction::Missed, LineAction::Cancel, LineAction::OpenVisit})
            if (actionName(action) == name) return action;
        // A function that returns a value cannot use the ASSERT macros, so the failure is recorded
        // here and CheckIn is returned only to have a value.
        ADD_FAILURE() << name.toStdString();
        return LineAction::CheckIn;
    }
};

TEST_F(DiaryTest, DaysTurnOverMonthAndYearEndsWithinTheDiarysRange) {
    // The clock is set before the diary is built, because the diary opens on the clock's day. 2024
    // is a leap year, so the day after 28 February is the 29th and not 1 March.
    clock.setLocal(QStringLiteral("2024-02-28T09:00"));
    showDiary();
    EXPECT_EQ(shownDate(), "2024-02-28");
    EXPECT_EQ(screen.label(QStringLiteral("summary")), "0 arrived");
    EXPECT_EQ(screen.find<QToolButton>(QStringLiteral("nextDay"))->toolTip(), "Next day");
    EXPECT_EQ(screen.find<QToolButton>(QStringLiteral("previousDay"))->toolTip(), "Previous day");
    screen.click(QStringLiteral("nextDay"));
    EXPECT_EQ(shownDate(), "2024-02-29");
    pick(QDate(2024, 12, 31));
    screen.click(QStringLiteral("nextDay"));
    EXPECT_EQ(shownDate(), "2025-01-01");
    screen.click(QStringLiteral("previousDay"));
    EXPECT_EQ(shownDate(), "2024-12-31");

    screen.click(QStringLiteral("pickDate"));
    auto* calendar = screen.find<QCalendarWidget>(QStringLiteral("calendar"));
    // A reopened picker starts on the day the diary shows, not on the clock's day.
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 12, 31));
    EXPECT_EQ(calendar->minimumDate(), QDate(1900, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2199, 1, 1));
    // This date is selected but never confirmed, so the diary must still show 2024-12-31 after the
    // cancel.
    calendar->setSelectedDate(QDate(2030, 1, 1));
    snapshot(QStringLiteral("date-picker"));
    screen.click(QStringLiteral("cancel"), screen.dialog(QStringLiteral("datePicker")));
    EXPECT_EQ(shownDate(), "2024-12-31");

    // Both limits are themselves days the diary can show. On each one only the button leading out
    // of the range is off, so the user can still step back inside.
    pick(QDate(2199, 1, 1));
    EXPECT_FALSE(enabled("nextDay"));
    EXPECT_TRUE(enabled("previousDay"));
    pick(QDate(1900, 1, 1));
    EXPECT_FALSE(enabled("previousDay"));
    EXPECT_TRUE(enabled("nextDay"));
    // Today means the test clock's 2024-02-28, reached here from 1900 in one click.
    screen.click(QStringLiteral("today"));
    EXPECT_EQ(shownDate(), "2024-02-28");
    EXPECT_EQ(screen.label(QStringLiteral("summary")), "0 arrived");
}

TEST_F(DiaryTest, TheWeekRunsFromItsMondayAndTheDayButtonsCrossIntoTheNext) {
    // The first two bookings share a week that spans the year end, Monday 30 December to Sunday 5
    // January. The third falls on the Monday after it.
    const Id monday = bookedAt(ann, QStringLiteral("2024-12-30"), 540);
    const Id friday = bookedAt(ben, QStringLiteral("2025-01-03"), 600);
    const Id nextWeek = bookedAt(ann, QStringLiteral("2025-01-06"), 540);
    showDiary();
    EXPECT_EQ(screen.find<QPushButton>(QStringLiteral("viewSwitch"))->text(), "Week diary");
    // A Sunday is the hardest case for finding the week's start: the diary has to go back six
    // days, into the previous year, to reach 2024-12-30.
    pick(QDate(2025, 1, 5));
    screen.click(QStringLiteral("viewSwitch"));
    EXPECT_EQ(screen.find<QPushButton>(QStringLiteral("viewSwitch"))->text(), "Day diary");
    EXPECT_EQ(shownDate(), "2025-01-05");
    EXPECT_EQ(screen.label(QStringLiteral("summary")), "Week of 2024-12-30");
    // Week lines carry the date in front of the time; the same part in the day view is the time
    // alone.
    EXPECT_EQ(lineText(monday, QStringLiteral("time")), "2024-12-30  09:00 – 09:30");
    EXPECT_EQ(lineText(friday, QStringLiteral("time")), "2025-01-03  10:00 – 10:30");
    EXPECT_FALSE(line(nextWeek).isValid());

    // The button moves one day even in the week view. From Sunday the 5th that is Monday the 6th,
    // so the week changes, and the day view afterwards shows 2025-01-06 rather than a date seven
    // days on.
    screen.click(QStringLiteral("nextDay"));
    EXPECT_EQ(screen.label(QStringLiteral("summary")), "Week of 2025-01-06");
    EXPECT_EQ(lineText(nextWeek, QStringLiteral("time")), "2025-01-06  09:00 – 09:30");
    screen.click(QStringLiteral("viewSwitch"));
    EXPECT_EQ(shownDate(), "2025-01-06");
    EXPECT_EQ(lineText(nextWeek, QStringLiteral("time")), "09:00 – 09:30");
    screen.click(QStringLiteral("nextDay"));
    EXPECT_EQ(screen.label(QStringLiteral("EmptyNote")), "No appointments for this day.");
    screen.click(QStringLiteral("viewSwitch"));
    // Six steps lead from Tuesday 7 January to Monday 13 January, the first day of an empty week.
    // Five would stop on Sunday the 12th, where the booking of the 6th still belongs to the shown
    // week.
    screen.click(QStringLiteral("nextDay"));
    screen.click(QStringLiteral("nextDay"));
    screen.click(QStringLiteral("nextDay"));
    screen.click(QStringLiteral("nextDay"));
    screen.click(QStringLiteral("nextDay"));
    screen.click(QStringLiteral("nextDay"));
    EXPECT_EQ(screen.label(QStringLiteral("EmptyNote")), "No appointments for this week.");
}

TEST_F(DiaryTest, EachLineOffersWhatItsStatusAndTheAccountAllow) {
    const Id booked = bookVisit(branchVisit(ann, kMonday, 540));
    const Id arrivedVisit = arrived(ben, 600);
    const Id cancelled = bookVisit(branchVisit(ann, kMonday, 660));
    const Id missed = bookVisit(branchVisit(ann, kMonday, 720));
    const Id completed = bookVisit(branchVisit(ben, kMonday, 780));
    // These statuses are set before the diary is built, so its first reading of the day already
    // has them.
    setStatus(cancelled, QStringLiteral("Cancelled"));
    setStatus(missed, QStringLiteral("NoShow"));
    setStatus(completed, QStringLiteral("Completed"));
    signInAs(role::reception);
    showDiary();
    // Only the arrived visit counts; the cancelled, missed and completed ones do not add to the
    // number.
    EXPECT_EQ(screen.label(QStringLiteral("summary")), "1 arrived");
    EXPECT_EQ(lineText(booked, QStringLiteral("patient")), QStringLiteral("Ann Smith  ·  #%1").arg(ann));
    EXPECT_EQ(lineText(booked, QStringLiteral("details")), "Dr A Moyo  /  Room 1  ·  Main  ·  Consultation");
    EXPECT_EQ(lineText(booked, QStringLiteral("time")), "09:00 – 09:30");
    EXPECT_EQ(actions(booked), QStringList({"checkIn", "move", "missed", "cancel"}));
    // On the lines checked here, status text and actions take each other's place: a line with
    // buttons has an empty status, and one without buttons says what became of the visit.
    EXPECT_EQ(lineText(booked, QStringLiteral("status")), "");
    EXPECT_EQ(toolTipAt(booked, LineAction::Move), "");
    EXPECT_EQ(toolTipAt(booked, LineAction::Cancel), "Cancel appointment");
    EXPECT_EQ(lineText(arrivedVisit, QStringLiteral("status")), "Arrived");
    EXPECT_TRUE(actions(arrivedVisit).isEmpty());
    EXPECT_EQ(lineText(cancelled, QStringLiteral("status")), "Cancelled");
    EXPECT_EQ(lineText(missed, QStringLiteral("status")), "Missed");
    EXPECT_EQ(lineText(completed, QStringLiteral("status")), "Completed");
    for (const Id other : {cancelled, missed, completed}) EXPECT_TRUE(actions(other).isEmpty()) << other;

    signInAs(role::clinician);
    // The diary is built again for the clinician. The same arrived visit that gave reception a
    // status and no buttons now gives one button and no status.
    showDiary();
    EXPECT_EQ(actions(arrivedVisit), QStringList{"openVisit"});
    EXPECT_EQ(lineText(arrivedVisit, QStringLiteral("status")), "");
    // visitsShowDialogs is still false, so the visit builder returns null after recording the
    // encounter. The id is all this test needs to tie the encounter to its appointment.
    act(arrivedVisit, LineAction::OpenVisit);
    ASSERT_EQ(visitsOpened.size(), 1U);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM encounters WHERE id=? AND appointment_id=?"),
                    {visitsOpened[0], arrivedVisit}),
              1);
}

TEST_F(DiaryTest, ClosingAVisitReadsTheDayAgain) {
    const Id visitLine = arrived(ann, 540);
    signInAs(role::clinician);
    // Without a real dialog there would be nothing to close, and closing is what makes the diary
    // read the day again.
    visitsShowDialogs = true;
    showDiary();
    act(visitLine, LineAction::OpenVisit);
    QDialog* visit = screen.dialog(QStringLiteral("visitDialog"));
    ASSERT_NE(visit, nullptr);
    // Checked out while the visit was open, as the waiting room does.
    store->database.run(QStringLiteral("UPDATE appointments SET status='Completed' WHERE id=?"), {visitLine});
    // The status was changed directly in the database, not through the diary, so the line can read
    // "Completed" only once the day has been read afresh.
    visit->reject();
    ScreenDriver::settle();
    EXPECT_EQ(lineText(visitLine, QStringLiteral("status")), "Completed");
}

TEST_F(DiaryTest, CheckInShowsTheArrivalDetailsAndConfirmingQueuesThePatient) {
    const Id booked = bookVisit(branchVisit(ann, kMonday, 540));
    showDiary();
    act(booked, LineAction::CheckIn);
    QDialog* arrival = screen.dialog(QStringLiteral("arrivalDialog"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle"), arrival), "Arrival details");
    EXPECT_EQ(screen.label(QStringLiteral("line0"), arrival),
              QStringLiteral("Ann Smith  /  #%1  /  1980-01-01").arg(ann));
    // A missing phone number leaves the label with nothing after it, while a missing payer is
    // spelled out in words.
    EXPECT_EQ(screen.label(QStringLiteral("line1"), arrival), "Phone: ");
    EXPECT_EQ(screen.label(QStringLiteral("line2"), arrival), "Payer: Private / not recorded");
    EXPECT_EQ(screen.label(QStringLiteral("line3"), arrival), "Outstanding clinical tasks: 0");
    EXPECT_EQ(screen.label(QStringLiteral("line4"), arrival), "Practitioner: Dr A Moyo");
    snapshot(QStringLiteral("arrival-details"));
    // Looking at the arrival details must write nothing, so the count covers the whole queue and
    // not just this appointment.
    screen.click(QStringLiteral("keep"), arrival);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM queue_entries")), 0);

    // Checking in can be undone, so Enter confirms it.
    act(booked, LineAction::CheckIn);
    EXPECT_EQ(screen.focused(), "confirm");
    screen.pressHere(Qt::Key_Return);
    EXPECT_FALSE(isOpen(QStringLiteral("arrivalDialog")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM queue_entries WHERE appointment_id=?"), {booked}), 1);
    EXPECT_EQ(screen.label(QStringLiteral("summary")), "1 arrived");
    // Once the patient has arrived, the four booking actions give way to opening the visit, so the
    // same line cannot be checked in twice from here.
    EXPECT_EQ(actions(booked), QStringList{"openVisit"});
}

TEST_F(DiaryTest, CancelAndMissedAskFirstAndShowTheAppointmentsOwnDay) {
    const Id tuesday = bookVisit(branchVisit(ann, QStringLiteral("2026-03-03"), 600));
    const Id monday = bookVisit(branchVisit(ben, kMonday, 600));
    showDiary();
    // The diary opens on Monday, where Tuesday's booking has no line and act would fail. The week
    // view shows both appointments.
    screen.click(QStringLiteral("viewSwitch"));
    act(tuesday, LineAction::Cancel);
    QDialog* ask = screen.dialog(QStringLiteral("cancelDialog"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle"), ask), "Cancel appointment?");
    // The question names the appointment's own date, 2026-03-03, although the diary still stands
    // on Monday. Taking the diary's day instead would name the wrong visit.
    EXPECT_EQ(screen.label(QStringLiteral("line0"), ask), "Ann Smith  /  2026-03-03  /  10:00");
    EXPECT_EQ(screen.find<QPushButton>(QStringLiteral("keep"), ask)->text(), "Keep booking");
    screen.click(QStringLiteral("keep"), ask);
    EXPECT_EQ(actions(tuesday), QStringList({"checkIn", "move", "missed", "cancel"}));
    act(tuesday, LineAction::Cancel);
    // The dialog is looked up again because the earlier one was closed by "keep".
    screen.click(QStringLiteral("confirm"), screen.dialog(QStringLiteral("cancelDialog")));
    EXPECT_EQ(lineText(tuesday, QStringLiteral("status")), "Cancelled");

    act(monday, LineAction::Missed);
    QDialog* missed = screen.dialog(QStringLiteral("missedDialog"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle"), missed), "Mark as missed?");
    EXPECT_EQ(screen.label(QStringLiteral("line1"), missed), "A missed visit creates no consultation charge.");
    EXPECT_EQ(screen.find<QPushButton>(QStringLiteral("confirm"), missed)->text(), "Mark missed");
    // Checked in at another desk meanwhile: the refusal shows, and the line shows the real status.
    diary().updateBooking(practice, monday, false);
    // The dialog was opened while the visit was still booked, so confirming has to be judged by
    // the status now in the store. The refusal also refreshes the line, which then offers
    // openVisit.
    screen.click(QStringLiteral("confirm"), missed);
    EXPECT_EQ(snackBar(), "Only a booked visit can be marked missed.");
    EXPECT_EQ(actions(monday), QStringList{"openVisit"});
}

TEST_F(DiaryTest, TheKeysReachEveryActionOfEveryLine) {
    const Id first = bookVisit(branchVisit(ann, kMonday, 540));
    const Id second = bookVisit(branchVisit(ben, kMonday, 600));
    showDiary();
    // Focus arrives as if by the Tab key, and the list makes its first line current without any
    // arrow being pressed.
    list()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(list()->currentIndex(), line(first));
    const auto key = [&](Qt::Key pressed) { QTest::keyClick(list(), pressed); };
    key(Qt::Key_Down);
    EXPECT_EQ(list()->currentIndex(), line(second));
    // Right steps along the line's actions and stops at the last.
    for (const auto& [steps, dialog] :
         {std::pair{0, "arrivalDialog"}, {1, "rescheduleDialog"}, {2, "missedDialog"}, {5, "cancelDialog"}}) {
        // Home and Down lead back to Ben's line and also to its first action. If the action were
        // kept from the round before, the third round would go from 1 to 3 and open the cancel
        // dialog instead of the missed one.
        key(Qt::Key_Home);
        key(Qt::Key_Down);
        // The four actions have positions 0 to 3. Five presses would run past the end, so they
        // prove that Right stays on the last one, cancel, and does not wrap to the first.
        for (int i = 0; i < steps; ++i) key(Qt::Key_Right);
        // Even step counts use Return and odd ones Space, so both keys are shown to trigger an
        // action.
        key(steps % 2 ? Qt::Key_Space : Qt::Key_Return);
        QDialog* open = screen.dialog(QLatin1String(dialog));
        ASSERT_NE(open, nullptr) << dialog;
        QStringList texts;
        for (const QLabel* text : open->findChildren<QLabel*>()) texts << text->text();
        // Both lines offer the same actions, so the dialog's title could not tell whose line was
        // used. Ben's name shows that the keys acted on the second line and not on Ann's.
        EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(QStringLiteral("Ben "))) << dialog;
        QTest::keyClick(open, Qt::Key_Escape);
        EXPECT_FALSE(isOpen(QLatin1String(dialog)));
        // After Escape the focus has to return to the list, or someone working by keyboard would
        // lose their place.
        EXPECT_TRUE(list()->hasFocus()) << dialog;
    }
    // The last round ended on cancel at position 3, and Escape left it there. One step left is
    // position 2, missed.
    key(Qt::Key_Left);
    snapshot(QStringLiteral("diary-keyboard"));
    key(Qt::Key_Return);
    // Marking a visit missed is final: Enter alone keeps the booking.
    EXPECT_EQ(screen.focused(), "keep");
    screen.pressHere(Qt::Key_Return);
    EXPECT_EQ(lineText(second, QStringLiteral("status")), "");
    // Keeping the booking leaves both the line and the chosen action in place, so Return alone
    // asks again.
    key(Qt::Key_Return);
    screen.click(QStringLiteral("confirm"), screen.dialog(QStringLiteral("missedDialog")));
    EXPECT_EQ(lineText(second, QStringLiteral("status")), "Missed");
    EXPECT_EQ(lineText(first, QStringLiteral("status")), "");
}

TEST_F(DiaryTest, WalkInsQueueForReceptionAndOpenAVisitForClinicians) {
    const Id provisional = store->registerPatient(
        practice, {.name = QStringLiteral("Cas New"), .dob = QStringLiteral("1990-01-01"), .provisional = true}, true);
    signInAs(role::reception);
    showDiary();
    screen.click(QStringLiteral("walkIn"));
    QDialog* walkIn = screen.dialog(QStringLiteral("walkInDialog"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle"), walkIn), "Start walk-in visit");
    auto* patient = screen.find<QComboBox>(QStringLiteral("patient"), walkIn);
    auto* practitionerChoice = screen.find<QComboBox>(QStringLiteral("practitioner"), walkIn);
    // Nobody is chosen beforehand, so a walk-in cannot be started for whoever happens to stand
    // first in the list.
    EXPECT_EQ(patient->currentIndex(), -1);
    // A provisional patient is listed like the others; the refusal comes only when the visit is
    // confirmed, as the clinician's attempt below shows.
    EXPECT_EQ(patient->itemText(0), QStringLiteral("Cas New · #%1").arg(provisional));
    EXPECT_EQ(practitionerChoice->itemText(0), "Dr A Moyo");
    EXPECT_FALSE(screen.find<QPushButton>(QStringLiteral("openVisit"), walkIn)->isEnabled());
    // Finding the entry by id keeps the test free of the list's order. The button stays off after
    // this choice, because it needs a practitioner as well.
    choose(patient, patient->findData(qlonglong(ann)));
    EXPECT_FALSE(screen.find<QPushButton>(QStringLiteral("openVisit"), walkIn)->isEnabled());
    choose(practitionerChoice, 0);
    screen.click(QStringLiteral("openVisit"), walkIn);
    EXPECT_FALSE(isOpen(QStringLiteral("walkInDialog")));
    // For reception the walk-in ends as a waiting queue entry: no encounter is opened, and the
    // diary stays empty because a walk-in is not an appointment.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM queue_entries WHERE file=? AND status='Waiting'"), {ann}), 1);
    EXPECT_TRUE(visitsOpened.empty());
    EXPECT_EQ(screen.label(QStringLiteral("EmptyNote")), "No appointments for this day.");

    signInAs(role::clinician);
    showDiary();
    screen.click(QStringLiteral("walkIn"));
    walkIn = screen.dialog(QStringLiteral("walkInDialog"));
    patient = screen.find<QComboBox>(QStringLiteral("patient"), walkIn);
    choose(patient, patient->findData(qlonglong(provisional)));
    choose(screen.find<QComboBox>(QStringLiteral("practitioner"), walkIn), 0);
    screen.click(QStringLiteral("openVisit"), walkIn);
    EXPECT_EQ(screen.label(QStringLiteral("dialogError"), walkIn), "Choose an active patient in this practice.");
    snapshot(QStringLiteral("walk-in"));
    // The refused dialog stays open and keeps its practitioner, so changing the patient is enough
    // to go on.
    choose(patient, patient->findData(qlonglong(ann)));
    screen.click(QStringLiteral("openVisit"), walkIn);
    EXPECT_FALSE(isOpen(QStringLiteral("walkInDialog")));
    // One encounter in the whole test: reception's walk-in and the refused attempt must not have
    // opened any.
    ASSERT_EQ(visitsOpened.size(), 1U);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM encounters WHERE id=? AND file=?"), {visitsOpened[0], ann}),
              1);
}

TEST_F(DiaryTest, AWalkInNeedsAPatientAndAPractitioner) {
    // A practice just added has neither patients nor practitioners, so the click gives a message
    // instead of a dialog that could not be completed.
    showDiary(store->addPractice(QStringLiteral("Empty")));
    screen.click(QStringLiteral("walkIn"));
    EXPECT_FALSE(isOpen(QStringLiteral("walkInDialog")));
    EXPECT_EQ(snackBar(), "Add an active patient and practitioner first.");
}

// Four practitioners' day of thirty visits, and their week, at the window size the program opens with.
TEST_F(DiaryTest, ABusyDayAndItsWeekFitTheWindow) {
    QStringList names{QStringLiteral("Dr A Moyo"), QStringLiteral("Dr B Naidoo"), QStringLiteral("Dr C van der Merwe"),
                      QStringLiteral("Dr D Khumalo")};
    // The first pair is the fixture's own practitioner and room, which is why the loop below
    // starts at 1 and adds three more.
    std::vector<std::pair<Id, Id>> resources{{practitioner, room}};
    for (int i = 1; i < 4; ++i) {
        PractitionerDetails details = moyo(branch);
        details.displayName = names[i];
        details.registrationNumber = QStringLiteral("MP %1").arg(i + 1);
        resources.emplace_back(store->savePractitioner(practice, details),
                               store->addRoom(practice, branch, QStringLiteral("Room %1").arg(i + 1)));
    }
    const QStringList patients{"Thandiwe Mokoena", "Johan Pretorius", "Ayesha Patel",         "Sipho Dlamini",
                               "Marietjie Botha",  "Lerato Nkosi",    "Pieter-Jan Swanepoel", "Nomvula Zulu"};
    std::vector<Id> booked;
    for (int i = 0; i < 30; ++i) {
        const auto [who, where] = resources[i % 4];
        // One patient per round, made outside the day loop, so the same person is booked on all
        // three days. The number at the end keeps the eight repeated names apart.
        const Id file = addPatient(patients[i % patients.size()] + QStringLiteral(" %1").arg(i));
        for (const QString& day : {kMonday, QStringLiteral("2026-03-03"), QStringLiteral("2026-03-04")}) {
            // Visit i goes to practitioner i % 4 in slot i / 4. Practitioner 1 gets i = 1, 5, 9
            // and so starts at 495, 525 and 555, or 08:15, 08:45 and 09:15: half an hour apart, so
            // no practitioner or room is booked twice at once. The last visit, i = 29, starts at
            // 480 + 210 + 15 = 705, or 11:45.
            BookingDetails details = branchVisit(file, day, 480 + (i / 4) * 30 + (i % 2) * 15, 30);
            details.practitioner = names[i % 4];
            details.resources = {.branchId = branch, .practitionerId = who, .roomId = where};
            details.appointmentType = i % 5 == 0 ? QStringLiteral("Follow-up") : QStringLiteral("Consultation");
            details.duration = i % 5 == 0 ? 15 : 30;
            // Only Monday's ids are kept, since the status changes and the fit check below work on
            // that day. The other two days are there to fill the week.
            if (day == kMonday)
                booked.push_back(bookVisit(details));
            else
                diary().book(practice, details);
        }
    }
    // The first six arrive and the next three each get another status, leaving 21 of the 30
    // booked, so the day mixes lines with and without buttons.
    for (int i = 0; i < 6; ++i) diary().updateBooking(practice, booked[i], false);
    setStatus(booked[6], QStringLiteral("Completed"));
    setStatus(booked[7], QStringLiteral("NoShow"));
    setStatus(booked[8], QStringLiteral("Cancelled"));
    showDiary();
    EXPECT_EQ(screen.label(QStringLiteral("summary")), "6 arrived");
    // Every text shows whole, and the actions and chips stay inside the card.
    const auto fits = [&] {
        const int width = list()->viewport()->width();
        for (const Id id : booked) {
            const QModelIndex shown = line(id);
            ASSERT_TRUE(shown.isValid()) << id;
            // The text as painted is compared with the full text from the model, so a part cut
            // short to fit its space fails here.
            for (const auto& [part, role] : {std::pair{"time", DiaryRows::TimeRole},
                                             {"patient", DiaryRows::PatientRole},
                                             {"details", DiaryRows::DetailsRole}})
                EXPECT_EQ(lineText(id, QLatin1String(part)), shown.data(role).toString()) << part;
            for (const QString& name : actions(id)) {
                const QRect where = list()->actionRect(shown, actionOf(name));
                // Only left and right edges are checked, so lines scrolled out of view can be
                // measured too. Starting no further left than the middle keeps the buttons out of
                // the half where the text begins.
                EXPECT_GE(where.left(), width / 2) << name.toStdString();
                EXPECT_LE(where.right(), width) << name.toStdString();
            }
        }
    };
    fits();
    snapshot(QStringLiteral("busy-day"));
    QScrollBar* scroll = list()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    snapshot(QStringLiteral("busy-day-end"));
    screen.click(QStringLiteral("viewSwitch"));
    // The week view is the tighter case, because the date in front of each time makes that text
    // longer. The check fetches its indexes anew, so it can run again after the switch.
    fits();
    snapshot(QStringLiteral("busy-week"));
}

}  // namespace
}  // namespace qb::test
