/*
 * Shows a practice's appointments for a day or a week and runs the front desk's actions on them. A
 * change of day or view goes through turnTo, which limits the date, redraws and scrolls to the
 * top; actions and closing dialogs call redraw alone. redraw reads the rows from the store and
 * passes them to the model, and the list reports a pressed action back to act. Dialogs open
 * without blocking, so what follows an answer sits in handlers connected before open, which keep
 * values of their own instead of references to a row.
 */
#include "clinical/screens/diary.h"

#include "clinical/clinical_store.h"
#include "clinical/diary_store.h"
#include "clinical/screens/booking.h"
#include "clinical/screens/diary_dialog.h"
#include "clinical/screens/diary_list.h"
#include "clinical/screens/diary_parts.h"
#include "clinical/screens/leave_dialog.h"
#include "clinical/screens/reschedule_dialog.h"
#include "clinical/screens/waiting_room_dialog.h"
#include "clinical/screens/waitlist_dialog.h"
#include "clinical/screens/walk_in_dialog.h"
#include "store/formatters.h"
#include "store/permissions.h"
#include "ui/action_guard.h"
#include "ui/date_picker_dialog.h"
#include "ui/line_icons.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qb {

namespace {

// Both bounds are inclusive, and turnTo, the day picker and the arrow buttons share them.
const QDate kFirstDay(1900, 1, 1);
const QDate kLastDay(2199, 1, 1);

// The one form in which days go to the store, the dialogs and the date button, such as 2026-03-09.
QString dayText(const QDate& date) { return date.toString(Qt::ISODate); }

// "<name>  /  <day>  /  <start>", the appointment's own day whatever the diary shows.
QString slotLine(const Row& row) {
    return row.text(QStringLiteral("name")) + QStringLiteral("  /  ") + row.text(QStringLiteral("day")) +
           QStringLiteral("  /  ") + clockTime(static_cast<int>(row.integer(QStringLiteral("start"))));
}

}  // namespace

Diary::Diary(Store& store, Id practice, DiaryVisits visits, QWidget* parent)
    : QWidget(parent), _store(store), _practice(practice), _visits(std::move(visits)), _date(localNow().date()) {
    setObjectName(QStringLiteral("Diary"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);
    buildHeader(*layout);
    buildNavigation(*layout);

    // The lines, or the note that there are none, on one card that is as tall as they are.
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("appointmentList"));
    shapeCard(*card, Elevation::Flat);
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(0, 4, 0, 4);
    lines->setSpacing(0);
    // One model serves both sides: redraw fills it, and the list and act read lines from it by row
    // number.
    _rows = new DiaryRows(this);
    _list = new DiaryList(*_rows);
    connect(_list, &DiaryList::actionTriggered, this, &Diary::act);
    lines->addWidget(_list);
    _empty = new EmptyNote(QString());
    // Where a line's time would start.
    _empty->setContentsMargins(18, 14, 18, 14);
    lines->addWidget(_empty);
    layout->addWidget(card);
    // Takes up the spare height, so the card is not stretched when there are few lines.
    layout->addStretch(1);
    // Comes last because redraw uses the navigation buttons, the summary, the model, the list and
    // the note, whose pointers have no value before the steps above.
    redraw();
}

void Diary::buildHeader(QVBoxLayout& layout) {
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(headline(QStringLiteral("Appointments"), QStringLiteral("diaryTitle")));
    header->addStretch();
    // Captures by reference because it is called only while the header is built. The steps passed
    // in outlive this function, so they capture nothing but the diary.
    const auto launcher = [&](const QString& text, const QString& name, bool main, auto step) {
        QPushButton* button = main ? filledButton(text, name) : textButton(text, name);
        connect(button, &QPushButton::clicked, this, step);
        header->addWidget(button);
    };
    launcher(QStringLiteral("Walk-in"), QStringLiteral("walkIn"), false, [this] { walkIn(); });
    // The day is read when the button is pressed, so the dialog gets the day then selected, not
    // the one at construction.
    launcher(QStringLiteral("Waitlist"), QStringLiteral("waitlist"), false,
             [this] { redrawAfter(new WaitlistDialog(*this, _store, _practice, dayText(_date))); });
    launcher(QStringLiteral("Leave"), QStringLiteral("leave"), false,
             [this] { redrawAfter(new LeaveDialog(*this, _store, _practice)); });
    launcher(QStringLiteral("Waiting room"), QStringLiteral("waitingRoom"), false,
             [this] { redrawAfter(new WaitingRoomDialog(*this, _store, _practice, _visits.visit)); });
    launcher(QStringLiteral("Book visit"), QStringLiteral("bookVisit"), true,
             [this] { redrawAfter(new Booking(*this, _store, _practice, dayText(_date))); });
    layout.addLayout(header);
}

void Diary::buildNavigation(QVBoxLayout& layout) {
    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    _previous = iconButton(chevron(false), QStringLiteral("Previous day"), QStringLiteral("previousDay"));
    connect(_previous, &QToolButton::clicked, this, [this] { select(_date.addDays(-1)); });
    bar->addWidget(_previous);
    _dateButton = textButton(QString(), QStringLiteral("pickDate"));
    connect(_dateButton, &QPushButton::clicked, this, &Diary::pickDate);
    bar->addWidget(_dateButton);
    _next = iconButton(chevron(true), QStringLiteral("Next day"), QStringLiteral("nextDay"));
    connect(_next, &QToolButton::clicked, this, [this] { select(_date.addDays(1)); });
    bar->addWidget(_next);
    auto* today = textButton(QStringLiteral("Today"), QStringLiteral("today"));
    connect(today, &QPushButton::clicked, this, [this] { select(localNow().date()); });
    bar->addWidget(today);
    _viewSwitch = textButton(QString(), QStringLiteral("viewSwitch"));
    // Keeps the selected day while the view changes, so switching to the week and back returns to
    // the same day.
    connect(_viewSwitch, &QPushButton::clicked, this, [this] { turnTo(_date, !_week); });
    bar->addWidget(_viewSwitch);
    bar->addStretch();
    _summary = styledText(QString(), QStringLiteral("summary"), theme().type.emphasis, theme().muted);
    _summary->setWordWrap(false);
    bar->addWidget(_summary, 0, Qt::AlignVCenter);
    layout.addLayout(bar);
}

// Changes the day and keeps the view. The arrows, Today and the picker all come through here.
void Diary::select(const QDate& date) { turnTo(date, _week); }

void Diary::turnTo(const QDate& date, bool week) {
    // Keeps the date within the bounds whichever control it came from; a step past 2199-01-01
    // stays on that day.
    _date = std::clamp(date, kFirstDay, kLastDay);
    _week = week;
    redraw();
    // Another day or view starts at its first line; a re-read after an action keeps the place.
    _list->scrollToTop();
}

void Diary::pickDate() {
    // Takes the same bounds as turnTo, so a picked day is never moved by the clamp. Cancelling
    // emits nothing and leaves the diary as it was.
    auto* picker = new DatePickerDialog(*this, _date, kFirstDay, kLastDay);
    connect(picker, &DatePickerDialog::picked, this, &Diary::select);
    picker->open();
}

void Diary::redrawAfter(QDialog* dialog) {
    // A visit builder may give no dialog; then there is nothing to open or to wait for.
    if (!dialog) return;
    // finished comes after a rejection as well as an acceptance, so a dialog that saved something
    // before it was dismissed still leads to a fresh reading.
    connect(dialog, &QDialog::finished, this, &Diary::redraw);
    dialog->open();
}

void Diary::redraw() {
    _previous->setEnabled(_date > kFirstDay);
    _next->setEnabled(_date < kLastDay);
    _dateButton->setText(dayText(_date));
    _viewSwitch->setText(_week ? QStringLiteral("Day diary") : QStringLiteral("Week diary"));
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so this steps back to the week's Monday:
    // Thursday 2026-01-01 is day 4 and moves by -3 to 2025-12-29, while a Monday moves by 0.
    const QDate monday = _date.addDays(1 - _date.dayOfWeek());
    // Declared outside the guarded read because the drawing below needs the rows after it.
    Rows rows;
    runAction(this, [&] {
        DiaryStore diary(_store);
        rows = _week ? diary.diaryWeek(_practice, dayText(monday)) : diary.diary(_practice, dayText(_date));
        // Counts by the status text the store gives. Only the day view shows the number; the week
        // view names its Monday instead.
        const auto arrived = std::count_if(rows.begin(), rows.end(), [](const Row& row) {
            return row.text(QStringLiteral("status")) == QLatin1String("Arrived");
        });
        _summary->setText(_week ? QStringLiteral("Week of ") + dayText(monday)
                                : QStringLiteral("%1 arrived").arg(arrived));
    });
    // The clinical permission is asked again at each drawing and handed to the model together with
    // the rows.
    _rows->show(rows, _week, _store.can(permission::clinical));
    // Either the list or the note is visible, never both, since the two tests are opposites.
    _list->setVisible(!rows.empty());
    _empty->setText(_week ? QStringLiteral("No appointments for this week.")
                          : QStringLiteral("No appointments for this day."));
    _empty->setVisible(rows.empty());
}

// The line number is valid only for the rows now in the model. Check-in, missed and cancel ask for
// confirmation before they change anything, moving has a dialog of its own, and a visit opens at
// once.
void Diary::act(int line, LineAction action) {
    // A copy: the action may read the list again, which replaces its lines.
    const Row row = _rows->line(line).row;
    switch (action) {
        case LineAction::CheckIn:
            checkIn(row);
            break;
        case LineAction::Move:
            redrawAfter(new RescheduleDialog(*this, _store, _practice, row));
            break;
        case LineAction::Missed:
            markMissed(row);
            break;
        case LineAction::Cancel:
            cancel(row);
            break;
        case LineAction::OpenVisit:
            openVisit(row);
            break;
    }
}

// Reads the facts for the front desk to check and shows them; the arrival is written only once the
// dialog is accepted. The file number from the summary is the key for the cover and task lookups,
// so the summary has to be read first.
void Diary::checkIn(const Row& row) {
    runAction(this, [&] {
        DiaryStore diary(_store);
        const Id appointment = row.integer(QStringLiteral("id"));
        const Row summary = diary.arrivalSummary(_practice, appointment);
        const Id file = summary.integer(QStringLiteral("file"));
        const auto cover = diary.arrivalCover(_practice, file, summary.text(QStringLiteral("day")));
        const auto tasks = diary.outstandingTaskCount(_practice, file);
        // With cover this is the scheme and the plan with a space between them; without it the
        // line still appears, with a fixed text.
        const QString payer =
            cover ? cover->text(QStringLiteral("scheme")) + QLatin1Char(' ') + cover->text(QStringLiteral("plan"))
                  : QStringLiteral("Private / not recorded");
        auto* dialog = new ConfirmDialog(
            *this, QStringLiteral("arrivalDialog"), QStringLiteral("Arrival details"),
            {summary.text(QStringLiteral("name")) + QStringLiteral("  /  #") + QString::number(file) +
                 QStringLiteral("  /  ") + summary.text(QStringLiteral("dob")),
             QStringLiteral("Phone: ") + summary.text(QStringLiteral("phone")), QStringLiteral("Payer: ") + payer,
             QStringLiteral("Outstanding clinical tasks: %1").arg(tasks),
             QStringLiteral("Practitioner: ") + summary.text(QStringLiteral("practitioner"))},
            QStringLiteral("Cancel"), QStringLiteral("Confirm arrival"), Consequence::Reversible);
        // Runs after the guard around checkIn has returned, because open does not wait for the
        // answer, so the write needs a guard of its own. The id is captured by value for the same
        // reason.
        connect(dialog, &QDialog::accepted, this, [this, appointment] {
            runAction(this, [&] {
                // The last argument picks the outcome: false records the arrival, and cancel
                // passes true for the same call.
                DiaryStore(_store).updateBooking(_practice, appointment, false);
                redraw();
            });
        });
        dialog->open();
    });
}

// Destructive puts the keys on the button that keeps the booking, so a hasty Enter does not cancel
// it.
void Diary::cancel(const Row& row) {
    auto* dialog = new ConfirmDialog(*this, QStringLiteral("cancelDialog"), QStringLiteral("Cancel appointment?"),
                                     {slotLine(row)}, QStringLiteral("Keep booking"),
                                     QStringLiteral("Cancel appointment"), Consequence::Destructive);
    // Only the id is copied out; the row is a reference to a local of act, which is gone by the
    // time the user answers.
    connect(dialog, &QDialog::accepted, this, [this, appointment = row.integer(QStringLiteral("id"))] {
        runAction(this, [&] {
            DiaryStore(_store).updateBooking(_practice, appointment, true);
            redraw();
        });
    });
    dialog->open();
}

void Diary::markMissed(const Row& row) {
    auto* dialog =
        new ConfirmDialog(*this, QStringLiteral("missedDialog"), QStringLiteral("Mark as missed?"),
                          {slotLine(row), QStringLiteral("A missed visit creates no consultation charge.")},
                          QStringLiteral("Keep booking"), QStringLiteral("Mark missed"), Consequence::Destructive);
    // Keeps the id by value, as in cancel, because the handler runs after act has returned.
    connect(dialog, &QDialog::accepted, this, [this, appointment = row.integer(QStringLiteral("id"))] {
        runAction(this, [&] { DiaryStore(_store).markNoShow(_practice, appointment); });
        redraw();
    });
    dialog->open();
}

// Starts the encounter in the store first, since the visit builder needs its row, then opens the
// visit on it.
void Diary::openVisit(const Row& row) {
    runAction(this, [&] {
        // A database failure is caught inside the guard, so the user gets the message below in its
        // place; other exceptions pass on to runAction.
        try {
            const Row encounter = ClinicalStore(_store).startEncounter(_practice, row.integer(QStringLiteral("id")));
            // The visit can complete the appointment, so the day is read again when it closes.
            if (_visits.visit) redrawAfter(_visits.visit(*this, encounter));
        } catch (const DatabaseError&) {
            showSnackBar(this, QStringLiteral("Unable to open this visit. Refresh and try again."));
        }
    });
}

// Books and opens a visit in two steps: the walk-in dialog yields an encounter, and accepting it
// opens the visit dialog on that encounter.
void Diary::walkIn() {
    runAction(this, [&] {
        const Rows patients = _store.patients(_practice, QString());
        const Rows practitioners = _store.practitioners(_practice);
        // A walk-in needs one of each, so the dialog is not built with an empty choice; the user
        // is told what to add first.
        if (patients.empty() || practitioners.empty()) {
            showSnackBar(this, QStringLiteral("Add an active patient and practitioner first."));
            return;
        }
        auto* dialog = new WalkInDialog(*this, _store, _practice, patients, practitioners);
        connect(dialog, &QDialog::accepted, this, [this, dialog] {
            // The encounter is optional and is tested before use; the diary is read again once the
            // visit dialog closes.
            const auto encounter = dialog->encounter();
            if (!encounter || !_visits.visit) return;
            redrawAfter(_visits.visit(*this, *encounter));
        });
        dialog->open();
    });
}

}  // namespace qb
