/*
 * Holds the choices of the booking dialog and turns them into one visit or a series. The setters
 * keep dependent choices consistent by clearing those that a new search or branch makes stale.
 * Saving clears the old messages, validates the choices, books through the diary and turns
 * refusals and database errors into text for the dialog.
 */
#include "clinical/booking_form.h"

#include "clinical/diary_store.h"

#include <QRegularExpression>

namespace qb {

namespace {

// The display name or name of the row with this id, or none when it is no longer among the rows.
std::optional<QString> nameOf(const Rows& rows, Id id, const QString& column) {
    for (const Row& row : rows)
        if (row.integer(QStringLiteral("id")) == id) return row.text(column);
    return std::nullopt;
}

}  // namespace

std::optional<int> minuteOfClockText(const QString& text) {
    // Hours need two digits, so "9:00" and "24:00" give none. "13:45" gives 13 * 60 + 45 = 825,
    // and results run from 0 to 1439.
    static const QRegularExpression clock(QStringLiteral("^([01][0-9]|2[0-3]):([0-5][0-9])$"));
    const auto match = clock.match(text.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toInt() * 60 + match.captured(2).toInt();
}

BookingForm::BookingForm(Store& store, Id practice, QString day)
    : _store(store), _practice(practice), _day(std::move(day)) {
    const Rows branches = _store.branches(_practice);
    if (!branches.empty()) _branch = branches.front().integer(QStringLiteral("id"));
    // Without appointment types, the defaults from the header stay: "Consultation" and 30 minutes.
    const Rows types = DiaryStore(_store).appointmentTypes(_practice);
    if (!types.empty())
        chooseAppointmentType(types.front().text(QStringLiteral("name")),
                              static_cast<int>(types.front().integer(QStringLiteral("duration_minutes"))));
}

// Even setting the same text again clears the patient, so the selection must follow the last
// change of the search.
void BookingForm::setPatientSearch(const QString& text) {
    _patientSearch = text;
    _patient.reset();
}

void BookingForm::selectPatient(Id file) { _patient = file; }

void BookingForm::setBranch(std::optional<Id> branch) {
    _branch = branch;
    _practitionerId.reset();
    _roomId.reset();
}

// This overwrites a duration set by hand, so setDuration must come after it to have effect.
void BookingForm::chooseAppointmentType(const QString& name, int durationMinutes) {
    _appointmentType = name;
    _duration = durationMinutes;
}

bool BookingForm::save() {
    // Both texts are cleared first so that a new attempt never shows the result of an earlier one.
    _errorText.clear();
    _seriesNotice.clear();
    try {
        book();
        return true;
    } catch (const UserError& refused) {
        _errorText = refused.message();
    } catch (const DatabaseError&) {
        _errorText = QStringLiteral("Unable to save this booking. Refresh and try again.");
    }
    return false;
}

void BookingForm::book() {
    const auto start = minuteOfClockText(_startText);
    if (!start || !_patient) throw UserError(QStringLiteral("Select a patient and enter a time in HH:mm format."));
    BookingDetails details{.file = *_patient,
                           .day = _day,
                           .start = *start,
                           .duration = _duration,
                           .practitioner = _typedPractitioner,
                           .room = _typedRoom,
                           .appointmentType = _appointmentType,
                           .resources = {.branchId = _branch, .practitionerId = _practitionerId, .roomId = _roomId}};
    // With a branch, the typed names are replaced by the names of the chosen rows. The lists are
    // read again here, so a practitioner or room that has left them since it was chosen is
    // refused. Without a branch, the typed names go to the diary as they are.
    if (_branch) {
        const auto practitioner = _practitionerId ? nameOf(_store.practitioners(_practice, _branch), *_practitionerId,
                                                           QStringLiteral("display_name"))
                                                  : std::nullopt;
        const auto room =
            _roomId ? nameOf(_store.rooms(_practice, _branch), *_roomId, QStringLiteral("name")) : std::nullopt;
        if (!practitioner || !room)
            throw UserError(QStringLiteral("Choose a practitioner and a room that are active at this branch."));
        details.practitioner = *practitioner;
        details.room = *room;
    }
    DiaryStore diary(_store);
    // A count of 1 books a single visit; from 2 on, the interval in days and the number of visits
    // go to the diary as a series.
    if (_repeatCount < 2) {
        diary.book(_practice, details);
        return;
    }
    const Id series = diary.bookSeries(_practice, details, _repeatInterval, _repeatCount);
    const auto flagged = diary.seriesConflicts(_practice, series).size();
    // Flagged visits don't fail the save: it still returns true, and the notice tells the user how
    // many were left out.
    if (flagged > 0)
        _seriesNotice = QStringLiteral("%1 visit(s) in this series could not be booked and were flagged.").arg(flagged);
}

}  // namespace qb
