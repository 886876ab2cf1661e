/*
 * Reads the diary and changes the status of its appointments. The public methods check the
 * appointments permission themselves; the underscore helpers and diaryRange rely on their caller
 * for it. Status changes start only from Booked, and each one that takes effect writes an event
 * and an audit entry in the same transaction. Checking in also makes sure the visit has a queue
 * entry.
 */
#include "clinical/diary_store.h"

#include "store/memberships.h"
#include "store/permissions.h"

#include <QDate>

#include <algorithm>

namespace qb {

QString diaryName(const QString& name) { return name.simplified(); }

// In SQLite, INDEXED BY makes the statement fail if the diary index is missing or unusable, and
// CROSS JOIN keeps appointments as the outer table. The LEFT JOIN keeps visits booked without a
// branch.
const QString& diaryRangeStatement() {
    // Without a histogram of days the planner cannot see how narrow a day range is, so statistics gathered on a
    // large diary can make it walk the patients instead; the index and the join order are fixed here.
    static const QString sql = QStringLiteral(
        "SELECT a.*,p.name AS name,b.name AS branch FROM appointments a INDEXED BY diary "
        "CROSS JOIN patients p ON p.practice=a.practice AND p.file=a.file "
        "LEFT JOIN branches b ON b.id=a.branch_id AND b.practice=a.practice "
        "WHERE a.practice=?1 AND a.day BETWEEN ?2 AND ?3 ORDER BY a.day,a.start,a.id");
    return sql;
}

// Both days are included, so diary passes the same day twice. Permission must already have been
// checked.
Rows DiaryStore::diaryRange(Id practice, const QString& firstDay, const QString& lastDay) {
    return _store.database.rows(diaryRangeStatement(), {practice, firstDay, lastDay});
}

Rows DiaryStore::diary(Id practice, const QString& day) {
    _store.requirePermission(permission::appointments, practice);
    return diaryRange(practice, day, day);
}

Rows DiaryStore::diaryWeek(Id practice, const QString& firstDay) {
    _store.requirePermission(permission::appointments, practice);
    // Checked before the day is parsed for the date arithmetic. A week starting on 9999-12-28 is
    // cut to four days.
    if (!validDate(firstDay)) throw UserError(QStringLiteral("Enter a valid week start date."));
    // The calendar ends on 9999-12-31, so a week starting in its last days is shorter.
    const QString lastDay =
        std::min(QDate::fromString(firstDay, Qt::ISODate).addDays(6), kLastCalendarDay).toString(Qt::ISODate);
    return diaryRange(practice, firstDay, lastDay);
}

Rows DiaryStore::patientAppointments(Id practice, Id file) {
    _store.requirePermission(permission::appointments, practice);
    return _store.database.rows(QStringLiteral("SELECT id,day,start,finish,practitioner,room,status,appointment_type "
                                               "FROM appointments WHERE practice=? AND file=? "
                                               "ORDER BY day DESC,start DESC,id DESC LIMIT 50"),
                                {practice, file});
}

Rows DiaryStore::appointmentTypes(Id practice) {
    _store.requirePermission(permission::appointments, practice);
    return _store.database.rows(QStringLiteral("SELECT * FROM appointment_types WHERE practice=? ORDER BY name"),
                                {practice});
}

Row DiaryStore::arrivalSummary(Id practice, Id appointment) {
    _store.requirePermission(permission::appointments, practice);
    auto row = _store.database.one(QStringLiteral("SELECT a.*,p.name AS name,p.dob AS dob,p.phone AS phone "
                                                  "FROM appointments a JOIN patients p "
                                                  "ON p.practice=a.practice AND p.file=a.file "
                                                  "WHERE a.practice=? AND a.id=?"),
                                   {practice, appointment});
    if (!row) throw UserError(QStringLiteral("Appointment was not found."));
    return *row;
}

// An empty result means that no membership covers the day, which is not an error.
std::optional<Row> DiaryStore::arrivalCover(Id practice, Id file, const QString& day) {
    _store.requirePermission(permission::appointments, practice);
    const auto membership = coveringMembership(_store.database, practice, file, day);
    if (!membership) return std::nullopt;
    // Only the payer: the check-in needs no coverage permission, so nothing more of the membership shows.
    return _store.database.one(QStringLiteral("SELECT scheme,plan FROM memberships WHERE id=?"), {*membership});
}

// Records in any status other than these two are not counted, and a file without records gives 0.
std::int64_t DiaryStore::outstandingTaskCount(Id practice, Id file) {
    _store.requirePermission(permission::appointments, practice);
    return _store.database
        .scalar(QStringLiteral("SELECT COUNT(*) FROM clinical_records WHERE practice=? AND file=? "
                               "AND status IN ('Pending','Reviewed')"),
                {practice, file})
        .integer();
}

// If the visit is no longer Booked, the update changes no row and neither event nor audit entry is
// written, so repeating the call adds no second history.
void DiaryStore::updateBooking(Id practice, Id appointment, bool cancel) {
    _store.transaction([&] {
        _store.requirePermission(permission::appointments, practice);
        const QString action = cancel ? QStringLiteral("cancelled") : QStringLiteral("checked-in");
        const auto changed = _store.database.run(
            QStringLiteral("UPDATE appointments SET status=? WHERE practice=? AND id=? AND status='Booked'"),
            {cancel ? QStringLiteral("Cancelled") : QStringLiteral("Arrived"), practice, appointment});
        if (changed == 1) _recordAppointmentEvent(practice, appointment, action);
        // Runs after the update because the helper looks for status Arrived. It does not depend on
        // changed, so checking in an already Arrived visit still adds a missing queue entry, while
        // a Cancelled one gets none.
        if (!cancel) _ensureQueueEntry(practice, appointment);
        if (changed == 1) _store._audit(practice, action, QStringLiteral("appointment"), appointment);
    });
}

// Unlike updateBooking, this throws when the visit is not Booked, so a second call is refused.
void DiaryStore::markNoShow(Id practice, Id appointment) {
    _store.transaction([&] {
        _store.requirePermission(permission::appointments, practice);
        const auto changed = _store.database.run(
            QStringLiteral("UPDATE appointments SET status='NoShow' WHERE practice=? AND id=? AND status='Booked'"),
            {practice, appointment});
        if (changed != 1) throw UserError(QStringLiteral("Only a booked visit can be marked missed."));
        _recordAppointmentEvent(practice, appointment, QStringLiteral("no-show"));
        _store._audit(practice, QStringLiteral("no-show"), QStringLiteral("appointment"), appointment);
    });
}

// The actor and time are taken here, not from the caller. Status changes pass no slots, so those
// columns are stored without values.
void DiaryStore::_recordAppointmentEvent(Id practice, Id appointment, const QString& action,
                                         const AppointmentEventSlots& at) {
    _store.database.run(
        QStringLiteral("INSERT INTO appointment_events(practice,appointment_id,action,from_day,from_start,"
                       "from_finish,to_day,to_start,to_finish,actor,occurred_at,detail) "
                       "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"),
        {practice, appointment, action, at.fromDay, at.fromStart, at.fromFinish, at.toDay, at.toStart, at.toFinish,
         _store.actor(), utcNow(), at.detail});
}

// Copies patient and practitioner from the appointment in a single statement. It inserts nothing
// when the visit is not Arrived or already has an entry, so it can be called repeatedly.
void DiaryStore::_ensureQueueEntry(Id practice, Id appointment) {
    _store.database.run(
        QStringLiteral("INSERT INTO queue_entries(practice,file,appointment_id,practitioner,arrived_at) "
                       "SELECT practice,file,id,practitioner,?3 FROM appointments "
                       "WHERE practice=?1 AND id=?2 AND status='Arrived' AND NOT EXISTS("
                       "SELECT 1 FROM queue_entries WHERE practice=?1 AND appointment_id=?2)"),
        {practice, appointment, utcNow()});
}

}  // namespace qb
