/*
 * Moves a practice's waiting-room entries from Waiting through Called and InConsultation to
 * CheckedOut. Calling is optional, since an entry can be routed straight from Waiting, and
 * checkout is open from any status before CheckedOut. Each step repeats the expected status in its
 * query, so an entry that has moved on in the meantime is not moved twice. Walk-ins get their
 * visit through ClinicalStore, while entries with an appointment complete that appointment at
 * checkout.
 */
#include "clinical/queue_store.h"

#include "clinical/clinical_store.h"
#include "store/permissions.h"

namespace qb {

// Entries in consultation remain listed until checkout. The id orders patients who arrived at the
// same time.
Rows QueueStore::waitingRoom(Id practice) {
    _store.requirePermission(permission::appointments, practice);
    return _store.database.rows(
        QStringLiteral("SELECT q.*,p.name AS name,p.dob AS dob,p.phone AS phone FROM queue_entries q "
                       "JOIN patients p ON p.practice=q.practice AND p.file=q.file "
                       "WHERE q.practice=? AND q.status<>'CheckedOut' ORDER BY q.arrived_at,q.id"),
        {practice});
}

// Narrower than waitingRoom: birth date and phone are not selected, and a patient drops off the
// list once routed to consultation.
Rows QueueStore::publicWaitingDisplay(Id practice) {
    _store.requirePermission(permission::appointments, practice);
    return _store.database.rows(
        QStringLiteral("SELECT q.id,q.file,p.name AS name,q.practitioner,q.status,q.arrived_at FROM queue_entries q "
                       "JOIN patients p ON p.practice=q.practice AND p.file=q.file "
                       "WHERE q.practice=? AND q.status IN ('Waiting','Called') ORDER BY q.arrived_at,q.id"),
        {practice});
}

std::optional<Row> QueueStore::callNext(Id practice) {
    // The return type is spelled out because the lambda returns both std::nullopt and an optional
    // row, from which no common type can be deduced.
    return _store.transaction([&]() -> std::optional<Row> {
        _store.requirePermission(permission::appointments, practice);
        // The earliest arrival wins and the lower id breaks a tie: of entries 4 and 5, both
        // arrived at 09:00, entry 4 is called. An empty queue is not an error and gives an empty
        // result.
        const auto next =
            _store.database.scalar(QStringLiteral("SELECT id FROM queue_entries WHERE practice=? AND status='Waiting' "
                                                  "ORDER BY arrived_at,id LIMIT 1"),
                                   {practice});
        if (next.isNull()) return std::nullopt;
        _store.database.run(
            QStringLiteral("UPDATE queue_entries SET status='Called',called_at=? WHERE id=? AND status='Waiting'"),
            {utcNow(), next});
        _store._audit(practice, QStringLiteral("called"), QStringLiteral("queue"), next.integer());
        // Read again after the update, so the caller sees the status Called and the new called_at.
        return _store.database.one(QStringLiteral("SELECT * FROM queue_entries WHERE id=?"), {next});
    });
}

void QueueStore::routeToConsultation(Id practice, Id entry) {
    _store.transaction([&] {
        _store.requirePermission(permission::appointments, practice);
        const auto changed =
            _store.database.run(QStringLiteral("UPDATE queue_entries SET status='InConsultation',routed_at=? "
                                               "WHERE practice=? AND id=? AND status IN ('Waiting','Called')"),
                                {utcNow(), practice, entry});
        // A wrong practice, an unknown id and an entry already routed or checked out all change no
        // row and end in this one error.
        if (changed != 1) throw UserError(QStringLiteral("This patient is not waiting to be routed."));
        _store._audit(practice, QStringLiteral("routed"), QStringLiteral("queue"), entry);
    });
}

Row QueueStore::startWalkInFromQueue(Id practice, Id entry) {
    // One transaction, so the visit and its entry's link are written together or not at all.
    return _store.transaction([&] {
        // This step needs the clinical permission, unlike the other queue steps, because it opens
        // a visit.
        _store.requirePermission(permission::clinical, practice);
        const auto queued = _store.database.one(
            QStringLiteral("SELECT * FROM queue_entries WHERE practice=? AND id=? AND appointment_id IS NULL "
                           "AND status<>'CheckedOut'"),
            {practice, entry});
        if (!queued) throw UserError(QStringLiteral("Choose a walk-in waiting-room entry."));
        // An entry that already has its visit gets that one back, so starting twice does not
        // create a second encounter.
        if (const auto linked = queued->optInteger(QStringLiteral("encounter_id")))
            return *_store.database.one(QStringLiteral("SELECT * FROM encounters WHERE id=?"), {*linked});
        // The text is built from the entry id alone, queue-17 for entry 17, so it is the same on
        // every attempt for that entry.
        return ClinicalStore(_store).startWalkIn(practice, queued->integer(QStringLiteral("file")),
                                                 queued->text(QStringLiteral("practitioner")),
                                                 QStringLiteral("queue-%1").arg(entry), entry);
    });
}

void QueueStore::checkoutVisit(Id practice, Id entry) {
    _store.transaction([&] {
        _store.requirePermission(permission::appointments, practice);
        // Read before the update for two reasons: it rejects entries already checked out, and it
        // supplies the appointment to complete below.
        const auto queued =
            _store.database.one(QStringLiteral("SELECT appointment_id FROM queue_entries WHERE practice=? AND id=? "
                                               "AND status<>'CheckedOut'"),
                                {practice, entry});
        if (!queued) throw UserError(QStringLiteral("This queue entry cannot be checked out."));
        _store.database.run(QStringLiteral("UPDATE queue_entries SET status='CheckedOut',checked_out_at=? "
                                           "WHERE id=? AND status<>'CheckedOut'"),
                            {utcNow(), entry});
        // A walk-in has no appointment and skips this. An appointment in any status but Arrived is
        // left as it is, and the checkout still goes through.
        if (const auto appointment = queued->optInteger(QStringLiteral("appointment_id")))
            _store.database.run(QStringLiteral("UPDATE appointments SET status='Completed' "
                                               "WHERE practice=? AND id=? AND status='Arrived'"),
                                {practice, *appointment});
        _store._audit(practice, QStringLiteral("checked-out"), QStringLiteral("queue"), entry);
    });
}

}  // namespace qb
