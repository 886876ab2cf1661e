/*
 * Opens the encounters of arrived appointments and of walk-ins, keeps their queue entries in step,
 * and reads a patient's encounters. Opening a visit is repeatable: an encounter already held for
 * the appointment or the walk-in key is returned instead of a second one. Encounter, queue entry
 * and audit record are written in one transaction, with the encounter first because the queue
 * entry stores its id. The helpers that find an encounter's practice and check its permission also
 * serve the note and diagnosis methods.
 */
#include "clinical/clinical_store.h"
#include "clinical/diary_store.h"

#include "store/permissions.h"
#include "store/text_length.h"

namespace qb {

namespace {

const QString kEncounterNotFound = QStringLiteral("Consultation was not found.");

// A null except leaves the id test true for every row, so one query serves both callers. Visits on
// the same day come with the highest id first.
Rows encountersOf(Database& db, Id practice, Id file, std::optional<Id> except) {
    return db.rows(QStringLiteral("SELECT id,service_day,practitioner FROM encounters WHERE practice=?1 AND file=?2 "
                                  "AND (?3 IS NULL OR id<>?3) ORDER BY service_day DESC,id DESC"),
                   {practice, file, except});
}

}  // namespace

// Checks no permission; callers use the practice it gives to ask for the right one.
std::optional<Id> ClinicalStore::_encounterPractice(Id encounter) {
    return _store.database.scalar(QStringLiteral("SELECT practice FROM encounters WHERE id=?"), {encounter})
        .optInteger();
}

// The permission is asked for the practice stored with the encounter, not one the caller names, so
// an id from another practice needs rights there.
Id ClinicalStore::_requireEncounter(Id encounter) {
    const auto practice = _encounterPractice(encounter);
    if (!practice) throw UserError(kEncounterNotFound);
    _store.requirePermission(permission::clinical, *practice);
    return *practice;
}

// The row must exist, as the result is dereferenced unchecked. Callers have just inserted the
// encounter or passed _requireEncounter.
Row ClinicalStore::_encounter(Id id) {
    return *_store.database.one(QStringLiteral("SELECT * FROM encounters WHERE id=?"), {id});
}

// An entry that was checked out stays so: a visit reopened after checkout changes no queue.
void ClinicalStore::_routeQueueEntry(Id practice, Id appointment, Id encounter) {
    // COALESCE keeps the first routing time when a visit is opened again. Without a matching queue
    // entry nothing changes, so the entry must be there beforehand.
    _store.database.run(QStringLiteral("UPDATE queue_entries SET status='InConsultation',encounter_id=?,"
                                       "routed_at=COALESCE(routed_at,?) WHERE practice=? AND appointment_id=? "
                                       "AND status<>'CheckedOut'"),
                        {encounter, utcNow(), practice, appointment});
}

Row ClinicalStore::startEncounter(Id practice, Id appointment) {
    return _store.transaction([&] {
        _store.requirePermission(permission::clinical, practice);
        // Looked up before the Arrived test, so a visit already opened can be reopened after its
        // appointment has moved on to another status.
        if (const auto open =
                _store.database.one(QStringLiteral("SELECT * FROM encounters WHERE practice=? AND appointment_id=?"),
                                    {practice, appointment})) {
            _routeQueueEntry(practice, appointment, open->integer(QStringLiteral("id")));
            return *open;
        }
        // Practice and status are part of the query, so an appointment of another practice and one
        // not yet checked in are refused with the same message.
        const auto arrived = _store.database.one(
            QStringLiteral("SELECT * FROM appointments WHERE practice=? AND id=? AND status='Arrived'"),
            {practice, appointment});
        if (!arrived) throw UserError(QStringLiteral("Check in the patient before opening a visit."));
        // Day, practitioner, branch and registration details are copied from the appointment as it
        // stands, so the encounter keeps them whatever happens to the appointment later.
        _store.database.run(
            QStringLiteral("INSERT INTO encounters(practice,file,appointment_id,service_day,practitioner,created_at,"
                           "branch_name,practitioner_registration,practitioner_pcns,practitioner_group) "
                           "VALUES(?,?,?,?,?,?,?,?,?,?)"),
            {practice, arrived->value(QStringLiteral("file")), appointment, arrived->value(QStringLiteral("day")),
             arrived->value(QStringLiteral("practitioner")), utcNow(), arrived->value(QStringLiteral("branch_name")),
             arrived->value(QStringLiteral("practitioner_registration")),
             arrived->value(QStringLiteral("practitioner_pcns")),
             arrived->value(QStringLiteral("practitioner_group"))});
        // Read at once, because a further insert would replace the last row id.
        const Id id = _store.database.lastInsertRowId();
        // Goes before the routing, which only updates an entry and never creates one.
        DiaryStore(_store)._ensureQueueEntry(practice, appointment);
        _routeQueueEntry(practice, appointment, id);
        _store._audit(practice, QStringLiteral("opened"), QStringLiteral("encounter"), id);
        return _encounter(id);
    });
}

// Unlike priorEncounters this goes through _requirePatient first, where the other simply gives no
// rows for a file without visits.
Rows ClinicalStore::patientEncounters(Id practice, Id file) {
    _store.requirePermission(permission::clinical, practice);
    _store._requirePatient(practice, file);
    return encountersOf(_store.database, practice, file, std::nullopt);
}

Rows ClinicalStore::priorEncounters(Id practice, Id file, std::optional<Id> except) {
    _store.requirePermission(permission::clinical, practice);
    return encountersOf(_store.database, practice, file, except);
}

// Gives only the file, name and date of birth, and throws when the practice has no such file.
Row ClinicalStore::chartPatient(Id practice, Id file) {
    _store.requirePermission(permission::clinical, practice);
    auto row = _store.database.one(QStringLiteral("SELECT file,name,dob FROM patients WHERE practice=? AND file=?"),
                                   {practice, file});
    if (!row) throw UserError(QStringLiteral("Patient was not found in this practice."));
    return *row;
}

// Only queues the patient; no encounter is opened. The entry has neither appointment nor
// encounter, which is how startWalkIn finds it later. Each call adds another entry.
Id ClinicalStore::arriveWalkIn(Id practice, Id file, const QString& practitioner) {
    return _store.transaction([&] {
        _store.requirePermission(permission::appointments, practice);
        const QString name = practitioner.trimmed();
        if (name.isEmpty()) throw UserError(QStringLiteral("Choose a practitioner for this walk-in."));
        _store._requirePatient(practice, file);
        _store.database.run(
            QStringLiteral("INSERT INTO queue_entries(practice,file,practitioner,arrived_at) VALUES(?,?,?,?)"),
            {practice, file, name, utcNow()});
        const Id id = _store.database.lastInsertRowId();
        _store._audit(practice, QStringLiteral("walk-in-arrived"), QStringLiteral("queue"), id);
        return id;
    });
}

// Checks the request, returns the encounter already held for the key if there is one, and
// otherwise inserts an encounter and then links or creates its queue entry.
Row ClinicalStore::startWalkIn(Id practice, Id file, const QString& practitioner, const QString& walkInKey,
                               std::optional<Id> queueEntry) {
    return _store.transaction([&] {
        _store.requirePermission(permission::clinical, practice);
        const QString name = practitioner.trimmed(), key = walkInKey.trimmed();
        // Name and key are trimmed first, so blanks alone count as empty and a key with stray
        // spaces still matches its earlier encounter.
        if (!lengthWithin(name, 1, 120) || key.isEmpty())
            throw UserError(QStringLiteral("Choose a practitioner to open this walk-in."));
        // A repeated key is the same walk-in, whoever the request names.
        if (const auto open = _store.database.one(
                QStringLiteral("SELECT * FROM encounters WHERE practice=? AND walk_in_key=?"), {practice, key}))
            return *open;
        // A provisional patient is refused here, though the key lookup above has already returned
        // any visit opened earlier.
        if (!_store.database.one(QStringLiteral("SELECT 1 FROM patients WHERE practice=? AND file=? AND provisional=0"),
                                 {practice, file}))
            throw UserError(QStringLiteral("Choose an active patient in this practice."));
        // Taken once, so that the encounter and its queue entry carry the same time, and the
        // registration is looked up for the very day stored as service day.
        const QString now = utcNow(), today = localToday();
        const Registration registration = _walkInRegistration(practice, name, today);
        _store.database.run(
            QStringLiteral("INSERT INTO encounters(practice,file,walk_in_key,service_day,practitioner,"
                           "created_at,practitioner_registration,practitioner_pcns,practitioner_group) "
                           "VALUES(?,?,?,?,?,?,?,?,?)"),
            {practice, file, key, today, name, now, registration.number, registration.pcns, registration.group});
        // Must be read before the queue entry is inserted below, or it would be that entry's id.
        const Id id = _store.database.lastInsertRowId();
        // Without a given entry the patient's lowest unlinked walk-in id is taken: with entries 7
        // and 9 waiting, 7 is used and 9 stays in the queue.
        const Value queued =
            queueEntry ? Value(*queueEntry)
                       : _store.database.scalar(
                             QStringLiteral("SELECT id FROM queue_entries WHERE practice=? AND file=? AND "
                                            "appointment_id IS NULL AND encounter_id IS NULL AND status<>'CheckedOut' "
                                            "ORDER BY id LIMIT 1"),
                             {practice, file});
        // Null means that the patient was never queued. The new entry then gets the same arrival
        // and routing time, as there was no wait.
        if (!queued.isNull())
            _store.database.run(QStringLiteral("UPDATE queue_entries SET status='InConsultation',encounter_id=?,"
                                               "routed_at=COALESCE(routed_at,?) WHERE id=? AND encounter_id IS NULL"),
                                {id, now, queued});
        else
            _store.database.run(QStringLiteral("INSERT INTO queue_entries(practice,file,encounter_id,practitioner,"
                                               "status,arrived_at,routed_at) VALUES(?,?,?,?,'InConsultation',?,?)"),
                                {practice, file, id, name, now, now});
        _store._audit(practice, QStringLiteral("walk-in-opened"), QStringLiteral("encounter"), id);
        return _encounter(id);
    });
}

// Finds the practitioner by name first and then the registration in force on the day. An empty
// result does not stop the visit; the encounter is stored with blank registration details.
ClinicalStore::Registration ClinicalStore::_walkInRegistration(Id practice, const QString& practitioner,
                                                               const QString& day) {
    // Only a name that is one active practitioner of the practice, compared as bookings compare names.
    const Rows named = _store.database.rows(
        QStringLiteral("SELECT id FROM practitioners WHERE practice=? AND active=1 AND display_name=? COLLATE NOCASE"),
        {practice, diaryName(practitioner)});
    // Two active practitioners sharing a name give two rows, and neither is chosen, so that no
    // visit carries the wrong person's registration.
    if (named.size() != 1) return {};
    const auto registration =
        practitionerRegistrationOn(_store.database, practice, named[0].integer(QStringLiteral("id")), day);
    if (!registration) return {};
    return {registration->text(QStringLiteral("registration_number")),
            registration->text(QStringLiteral("pcns_number")), registration->text(QStringLiteral("group_number"))};
}

}  // namespace qb
