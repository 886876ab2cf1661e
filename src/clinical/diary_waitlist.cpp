/*
 * Keeps the list of patients waiting for a visit and turns an entry into an appointment. An entry
 * is listed, cancelled or booked only while its status is Waiting, and it is never deleted here,
 * only given another status. Booking goes through the same _book rules as any other appointment,
 * in one transaction with the change of status.
 */
#include "clinical/diary_store.h"

#include "store/permissions.h"

namespace qb {

namespace {
const QString kNoLongerWaiting = QStringLiteral("This waitlist entry is no longer waiting.");
}  // namespace

// Oldest entries come first, with the id settling equal creation times.
Rows DiaryStore::waitlist(Id practice) {
    _store.requirePermission(permission::appointments, practice);
    return _store.database.rows(QStringLiteral("SELECT w.*,p.name AS name FROM waitlist w JOIN patients p "
                                               "ON p.practice=w.practice AND p.file=w.file "
                                               "WHERE w.practice=? AND w.status='Waiting' ORDER BY w.created_at,w.id"),
                                {practice});
}

Id DiaryStore::addWaitlist(Id practice, Id file, const QString& notes, const QString& preferredDay) {
    return _store.transaction([&] {
        _store.requirePermission(permission::appointments, practice);
        _store._requirePatient(practice, file);
        // The preferred day is optional: an empty one is stored as a default Value instead of
        // empty text, and anything else must be a valid date.
        if (!preferredDay.isEmpty() && !validDate(preferredDay))
            throw UserError(QStringLiteral("Enter a valid preferred date."));
        _store.database.run(
            QStringLiteral("INSERT INTO waitlist(practice,file,preferred_day,notes,created_at) "
                           "VALUES(?,?,?,?,?)"),
            {practice, file, preferredDay.isEmpty() ? Value() : Value(preferredDay), notes.trimmed(), utcNow()});
        const Id id = _store.database.lastInsertRowId();
        _store._audit(practice, QStringLiteral("created"), QStringLiteral("waitlist"), id);
        return id;
    });
}

void DiaryStore::cancelWaitlist(Id practice, Id entry) {
    _store.transaction([&] {
        _store.requirePermission(permission::appointments, practice);
        // The status test and the change are one statement, so an entry already booked or
        // cancelled changes 0 rows and is refused.
        if (_store.database.run(QStringLiteral("UPDATE waitlist SET status='Cancelled' "
                                               "WHERE practice=? AND id=? AND status='Waiting'"),
                                {practice, entry}) != 1)
            throw UserError(kNoLongerWaiting);
        _store._audit(practice, QStringLiteral("cancelled"), QStringLiteral("waitlist"), entry);
    });
}

// The chosen day need not be the entry's preferred day, which is not read here.
Id DiaryStore::bookFromWaitlist(Id practice, Id entry, const QString& day, const QString& practitioner,
                                const QString& room, const BookingResources& resources) {
    return _store.transaction([&] {
        _store.requirePermission(permission::appointments, practice);
        const auto waiting = _store.database.one(
            QStringLiteral("SELECT file,appointment_type FROM waitlist WHERE practice=? AND id=? AND status='Waiting'"),
            {practice, entry});
        if (!waiting) throw UserError(kNoLongerWaiting);
        // Calls _book and not book, because the transaction is already open and the appointment id
        // is needed. Start 540 plus 30 minutes ends the visit at 570. If the slot is refused, the
        // error leaves this method before the entry is changed, so it stays Waiting and can be
        // tried on another day.
        const Id appointment = _book(practice, {.file = waiting->integer(QStringLiteral("file")),
                                                .day = day,
                                                .start = 540,
                                                .duration = 30,
                                                .practitioner = practitioner,
                                                .room = room,
                                                .appointmentType = waiting->text(QStringLiteral("appointment_type")),
                                                .resources = resources});
        // Follows the booking, so an entry is marked Booked only once its appointment exists.
        _store.database.run(QStringLiteral("UPDATE waitlist SET status='Booked' WHERE practice=? AND id=? "
                                           "AND status='Waiting'"),
                            {practice, entry});
        _store._audit(practice, QStringLiteral("booked"), QStringLiteral("waitlist"), entry);
        return appointment;
    });
}

}  // namespace qb
