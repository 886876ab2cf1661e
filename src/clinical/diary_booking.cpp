/*
 * Books appointments, singly or as a repeating series, and moves booked ones, throwing a UserError
 * when a rule refuses the slot. Both book and bookSeries go through _book, which checks the slot's
 * basic shape, then the branch resources, leave and clashes, before it inserts the appointment and
 * records its event and audit entry. rescheduleBooking applies the basic, leave and clash checks
 * to the new slot. The checks read the same tables the writes change, so checks and writes belong
 * in one transaction. Times are minutes of the day and days are ISO text.
 */
#include "clinical/diary_store.h"

#include "store/permissions.h"

#include <QDate>

namespace qb {

namespace {

// The day, the slot within the 1440-minute day and both names, before anything else about a booking.
void requireSlotBasics(const QString& day, int start, int duration, const QString& practitioner, const QString& room) {
    // The order of the tests matters: start is known not to be negative before 1440 - start is
    // taken, and comparing with that difference avoids adding two unchecked ints. A visit may end
    // exactly at midnight: start 1430 with duration 10 passes because 10 > 10 is false, while
    // duration 11 is refused. A start of 1440 leaves 0 minutes, so no duration fits.
    if (!validDate(day) || start < 0 || duration < 1 || duration > 1440 - start || practitioner.isEmpty() ||
        room.isEmpty())
        throw UserError(QStringLiteral("Check date, time, practitioner and room."));
}

// What a booking at a branch copies: the resources' current names and the snapshots of the service day.
struct BranchSnapshot {
    QString practitioner;
    QString room;
    // This and the three fields below stay empty for a booking without a branch.
    QString branchName;
    QString registration;
    QString pcns;
    QString group;
};

// The caller must have set resources.branchId, which the first query dereferences, and must have
// validated day, whose weekday is looked up here. Once a branch is given, a practitioner id and a
// room id are required too.
BranchSnapshot checkBranchBooking(Database& db, Id practice, const QString& day, int start, int finish,
                                  const BookingResources& resources) {
    const auto branch = db.one(QStringLiteral("SELECT name FROM branches WHERE id=? AND practice=? AND active=1"),
                               {*resources.branchId, practice});
    if (!branch || !resources.practitionerId || !resources.roomId)
        throw UserError(QStringLiteral("Choose an active branch, practitioner and room."));
    // Matching branch_id as well as id refuses a practitioner or room that belongs to another
    // branch of the same practice.
    const auto practitioner = db.one(QStringLiteral("SELECT display_name FROM practitioners "
                                                    "WHERE id=? AND practice=? AND branch_id=? AND active=1"),
                                     {*resources.practitionerId, practice, *resources.branchId});
    const auto room = db.one(QStringLiteral("SELECT name FROM rooms WHERE id=? AND practice=? AND branch_id=? "
                                            "AND active=1"),
                             {*resources.roomId, practice, *resources.branchId});
    if (!practitioner || !room)
        throw UserError(QStringLiteral("The selected resource is no longer active at this branch."));
    const auto registration = practitionerRegistrationOn(db, practice, *resources.practitionerId, day);
    if (!registration) throw UserError(QStringLiteral("No practitioner registration is valid on the service date."));
    // Qt numbers the weekdays from Monday as 1 to Sunday as 7, so the weekday column has to use
    // the same numbering.
    const auto hours = db.one(QStringLiteral("SELECT opens_minute,closes_minute FROM branch_hours "
                                             "WHERE branch_id=? AND weekday=?"),
                              {*resources.branchId, QDate::fromString(day, Qt::ISODate).dayOfWeek()});
    // A weekday with no row and one with a null opening minute both count as closed. The limits
    // themselves are allowed: with hours of 480 to 1020, a visit from 990 to 1020 passes and one
    // from 991 to 1021 is refused.
    if (!hours || hours->isNull(QStringLiteral("opens_minute")) ||
        start < hours->integer(QStringLiteral("opens_minute")) ||
        finish > hours->integer(QStringLiteral("closes_minute")))
        throw UserError(QStringLiteral("The appointment is outside this branch’s opening hours."));
    return {practitioner->text(QStringLiteral("display_name")),
            room->text(QStringLiteral("name")),
            branch->text(QStringLiteral("name")),
            registration->text(QStringLiteral("registration_number")),
            registration->text(QStringLiteral("pcns_number")),
            registration->text(QStringLiteral("group_number"))};
}

}  // namespace

// ISO days sort as text in date order, so plain comparisons are enough. Both ends of a validity
// period count as valid, and a null valid_to leaves it open. Where periods overlap, the one that
// began last wins; with no match the result is empty, which checkBranchBooking turns into a
// refusal.
std::optional<Row> practitionerRegistrationOn(Database& db, Id practice, Id practitioner, const QString& day) {
    return db.one(QStringLiteral("SELECT registration_number,pcns_number,group_number FROM practitioner_registrations "
                                 "WHERE practice=?1 AND practitioner_id=?2 AND valid_from<=?3 "
                                 "AND (valid_to IS NULL OR valid_to>=?3) ORDER BY valid_from DESC LIMIT 1"),
                  {practice, practitioner, day});
}

void DiaryStore::book(Id practice, const BookingDetails& details) {
    _store.transaction([&] { _book(practice, details); });
}

// Must run inside a transaction, which book, bookSeries and bookFromWaitlist each open. The slot,
// branch, leave and clash refusals all come before the insert, so a caller that catches one of
// them has no half-made appointment to undo.
Id DiaryStore::_book(Id practice, const BookingDetails& details, std::optional<Id> seriesId) {
    _store.requirePermission(permission::appointments, practice);
    const QString day = details.day;
    const int start = details.start;
    // The caller's names, tidied, are what gets stored when there is no branch.
    BranchSnapshot booked{diaryName(details.practitioner), diaryName(details.room), {}, {}, {}, {}};
    requireSlotBasics(day, start, details.duration, booked.practitioner, booked.room);
    const int finish = start + details.duration;
    const BookingResources& resources = details.resources;
    // Without a branch a booking is accepted only while the practice has no active branch, and it
    // may not name a practitioner or room by id.
    if (!resources.branchId) {
        if (_store.database.one(QStringLiteral("SELECT 1 FROM branches WHERE practice=? AND active=1 LIMIT 1"),
                                {practice}))
            throw UserError(QStringLiteral("Choose a branch for this appointment."));
        if (resources.practitionerId || resources.roomId)
            throw UserError(QStringLiteral("Choose a branch before selecting its resources."));
    } else {
        // The names found in the database replace the caller's, so the leave and clash checks
        // below compare the same names that are stored.
        booked = checkBranchBooking(_store.database, practice, day, start, finish, resources);
    }
    _assertPractitionerAvailable(practice, day, booked.practitioner, resources.practitionerId);
    _assertSlotFree(practice, details.file, day, start, finish, booked.practitioner, booked.room, resources.branchId,
                    resources.practitionerId);
    // The placeholders are filled by position, so the sixteen values must stay in the order of the
    // column list.
    _store.database.run(
        QStringLiteral("INSERT INTO appointments(practice,file,day,start,finish,practitioner,room,branch_id,"
                       "practitioner_id,room_id,branch_name,practitioner_registration,practitioner_pcns,"
                       "practitioner_group,appointment_type,series_id) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {practice, details.file, day, start, finish, booked.practitioner, booked.room, resources.branchId,
         resources.practitionerId, resources.roomId, booked.branchName, booked.registration, booked.pcns, booked.group,
         details.appointmentType.trimmed(), seriesId});
    // Read before the event is recorded, because that insert would replace the last row id.
    const Id id = _store.database.lastInsertRowId();
    _recordAppointmentEvent(practice, id, QStringLiteral("booked"),
                            {.toDay = day, .toStart = start, .toFinish = finish});
    _store._audit(practice, QStringLiteral("booked"), QStringLiteral("appointment"), id);
    return id;
}

// Leave covers both its first and its last day. It matches by name or by id, and the name test is
// what catches leave added through addPractitionerLeave, which stores no id. Without a
// practitionerId the id test compares with null, which is never true in SQL.
void DiaryStore::_assertPractitionerAvailable(Id practice, const QString& day, const QString& practitioner,
                                              std::optional<Id> practitionerId) {
    // The practitioner column compares without regard to letter case.
    if (_store.database.one(QStringLiteral("SELECT 1 FROM practitioner_leave WHERE practice=?1 AND start_day<=?2 "
                                           "AND end_day>=?2 AND (practitioner=?3 OR practitioner_id=?4) LIMIT 1"),
                            {practice, day, practitioner, practitionerId}))
        throw UserError(QStringLiteral("The practitioner is on leave for this date."));
}

// With a visit stored from 540 to 570, a new one from 570 to 600 is free because 570 > 570 is
// false, while one from 569 clashes. Booked and Arrived visits hold their slot; other statuses
// release it. The patient and the practitioner id clash across the whole practice. IS is used for
// the branch because it also matches null with null, which = would not.
void DiaryStore::_assertSlotFree(Id practice, Id file, const QString& day, int start, int finish,
                                 const QString& practitioner, const QString& room, std::optional<Id> branchId,
                                 std::optional<Id> practitionerId, std::optional<Id> ignoreId) {
    // Half-open slots; names compare without regard to letter case and only within the same branch (or none).
    if (_store.database.one(
            QStringLiteral("SELECT 1 FROM appointments WHERE practice=?1 AND day=?2 AND start<?4 AND finish>?3 "
                           "AND status IN ('Booked','Arrived') AND (?10 IS NULL OR id<>?10) "
                           "AND (file=?5 OR practitioner_id=?9 "
                           "OR (branch_id IS ?8 AND (practitioner=?6 OR room=?7))) LIMIT 1"),
            {practice, day, start, finish, file, practitioner, room, branchId, practitionerId, ignoreId}))
        throw UserError(QStringLiteral("Patient, practitioner or room already booked for this time."));
}

// One transaction holds the series, its visits and its conflicts. The series row stays even if
// every visit is refused, so the caller has to read seriesConflicts to learn what was not booked.
Id DiaryStore::bookSeries(Id practice, const BookingDetails& first, int intervalDays, int visits) {
    return _store.transaction([&] {
        _store.requirePermission(permission::appointments, practice);
        if (intervalDays < 1 || intervalDays > 90 || visits < 2 || visits > 26 || !validDate(first.day))
            throw UserError(QStringLiteral("Enter a repeat interval of 1–90 days and 2–26 visits."));
        const QDate firstDay = QDate::fromString(first.day, Qt::ISODate);
        // Checks the last visit before anything is written. Only visits - 1 intervals lie between
        // first and last: 26 visits 90 days apart span 2250 days.
        if (firstDay.addDays(std::int64_t{visits - 1} * intervalDays) > kLastCalendarDay)
            throw UserError(QStringLiteral("The series would run past 9999-12-31; book fewer or closer visits."));
        _store.database.run(QStringLiteral("INSERT INTO appointment_series(practice,file,interval_days,occurrences,"
                                           "created_at) VALUES(?,?,?,?,?)"),
                            {practice, first.file, intervalDays, visits, utcNow()});
        // Needed before the loop, since both the appointments and the conflict rows refer to it.
        const Id series = _store.database.lastInsertRowId();
        for (int k = 0; k < visits; ++k) {
            BookingDetails visit = first;
            // Counted from the first day each time: at 14 days apart, k = 2 falls 28 days after
            // it, and k = 0 is the first day itself. An interval of at least 1 puts each visit on
            // its own day, so visits of one series cannot overlap.
            visit.day = firstDay.addDays(std::int64_t{k} * intervalDays).toString(Qt::ISODate);
            try {
                _book(practice, visit, series);
            } catch (const UserError& refused) {
                // A database error is not caught: it ends the whole series.
                _store.database.run(QStringLiteral("INSERT INTO appointment_series_conflicts(series_id,practice,day,"
                                                   "start,reason) VALUES(?,?,?,?,?)"),
                                    {series, practice, visit.day, visit.start, refused.message()});
            }
        }
        _store._audit(practice, QStringLiteral("created"), QStringLiteral("appointment-series"), series);
        return series;
    });
}

// Gives no rows both for a series booked in full and for an unknown one.
Rows DiaryStore::seriesConflicts(Id practice, Id series) {
    _store.requirePermission(permission::appointments, practice);
    return _store.database.rows(QStringLiteral("SELECT day,start,reason FROM appointment_series_conflicts "
                                               "WHERE practice=? AND series_id=? ORDER BY day,start,id"),
                                {practice, series});
}

// Here duration comes before start, unlike in BookingDetails; both are int, so swapped arguments
// would still compile. The visit keeps its branch, practitioner and room, and only the slot moves.
void DiaryStore::rescheduleBooking(Id practice, Id appointment, const QString& day, int duration, int start) {
    _store.transaction([&] {
        _store.requirePermission(permission::appointments, practice);
        const auto row = _store.database.one(
            QStringLiteral("SELECT * FROM appointments WHERE practice=? AND id=? AND status='Booked'"),
            {practice, appointment});
        if (!row) throw UserError(QStringLiteral("Only a booked visit can be moved."));
        const QString practitioner = diaryName(row->text(QStringLiteral("practitioner")));
        const QString room = diaryName(row->text(QStringLiteral("room")));
        const auto branchId = row->optInteger(QStringLiteral("branch_id"));
        const auto practitionerId = row->optInteger(QStringLiteral("practitioner_id"));
        requireSlotBasics(day, start, duration, practitioner, room);
        const int finish = start + duration;
        _assertPractitionerAvailable(practice, day, practitioner, practitionerId);
        // Passing the appointment's own id keeps it from clashing with itself, for example when a
        // visit from 540 to 570 moves to 550.
        _assertSlotFree(practice, row->integer(QStringLiteral("file")), day, start, finish, practitioner, room,
                        branchId, practitionerId, appointment);
        // The status is tested again in the update, so the move takes effect only on a row that is
        // still Booked.
        const auto changed = _store.database.run(
            QStringLiteral("UPDATE appointments SET day=?,start=?,finish=?,practitioner=?,room=?,branch_id=?,"
                           "practitioner_id=?,room_id=? WHERE practice=? AND id=? AND status='Booked'"),
            {day, start, finish, practitioner, room, branchId, practitionerId, row->value(QStringLiteral("room_id")),
             practice, appointment});
        if (changed != 1) throw UserError(QStringLiteral("Only a booked visit can be moved."));
        // The row was read before the update, so it still holds the old slot for the events.
        const QString oldDay = row->text(QStringLiteral("day"));
        const int oldStart = static_cast<int>(row->integer(QStringLiteral("start")));
        const int oldFinish = static_cast<int>(row->integer(QStringLiteral("finish")));
        _recordAppointmentEvent(practice, appointment, QStringLiteral("rescheduled"),
                                {.fromDay = oldDay,
                                 .fromStart = oldStart,
                                 .fromFinish = oldFinish,
                                 .toDay = day,
                                 .toStart = start,
                                 .toFinish = finish,
                                 .detail = QStringLiteral("Obsolete reminders for the previous slot are cancelled.")});
        // This second event names only the old slot; its new-slot fields stay none.
        _recordAppointmentEvent(practice, appointment, QStringLiteral("reminders-cancelled"),
                                {.fromDay = oldDay,
                                 .fromStart = oldStart,
                                 .fromFinish = oldFinish,
                                 .detail = QStringLiteral("Previous booking reminders are obsolete after the move.")});
        _store._audit(practice, QStringLiteral("rescheduled"), QStringLiteral("appointment"), appointment);
    });
}

}  // namespace qb
