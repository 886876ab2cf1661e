/*
 * Reads and adds the entries of the clinical chart: observations and confirmed services by
 * encounter, allergies and medicines by patient. Encounter methods find their practice through the
 * encounter, whereas patient methods are given it and check the clinical permission against it.
 * Each add runs its checks and its insert in one transaction and returns the new row's id.
 * Allergies and medicines share one helper, which takes its SQL and wording from a constant for
 * each kind.
 */
#include "clinical/clinical_store.h"

#include "store/permissions.h"
#include "store/text_length.h"

namespace qb {

namespace {

// Allergies and medicines belong to the patient, not the visit: a name and an optional detail, never removed.
struct PatientEntryKind {
    // Must take five values in the order practice, patient file, name, detail and time, because
    // addPatientEntry binds them that way for both kinds.
    QLatin1String insert;
    QLatin1String refusal;
    // Names the kind of entry in the audit record.
    QLatin1String entity;
};

constexpr PatientEntryKind kAllergy{
    QLatin1String("INSERT INTO allergies(practice,file,substance,reaction,recorded_at) VALUES(?,?,?,?,?)"),
    QLatin1String("Enter the allergy substance."), QLatin1String("allergy")};
constexpr PatientEntryKind kMedicine{
    QLatin1String("INSERT INTO patient_medicines(practice,file,name,dose,recorded_at) VALUES(?,?,?,?,?)"),
    QLatin1String("Enter the medicine name."), QLatin1String("medicine")};

Id addPatientEntry(Store& store, const PatientEntryKind& kind, Id practice, Id file, const QString& name,
                   const QString& detail) {
    return store.transaction([&] {
        store.requirePermission(permission::clinical, practice);
        const QString entry = name.trimmed();
        // The length is measured after trimming, so a name of spaces alone is refused, as is one
        // over 120 characters. The detail may be empty.
        if (!lengthWithin(entry, 1, 120)) throw UserError(kind.refusal);
        store._requirePatient(practice, file);
        store.database.run(kind.insert, {practice, file, entry, detail.trimmed(), utcNow()});
        // Read before the audit call, since a row inserted there would replace the last id.
        const Id id = store.database.lastInsertRowId();
        store._audit(practice, QStringLiteral("created"), kind.entity, id);
        return id;
    });
}

}  // namespace

Rows ClinicalStore::observations(Id encounter) {
    // Called only for its check here; the practice it returns isn't needed, as the query goes by
    // encounter.
    _requireEncounter(encounter);
    return _store.database.rows(QStringLiteral("SELECT * FROM observations WHERE encounter_id=? ORDER BY id"),
                                {encounter});
}

Rows ClinicalStore::encounterServices(Id encounter) {
    const auto practice = _encounterPractice(encounter);
    // An encounter for which no practice is found gives an empty list, not an error, and there is
    // then no practice to check the permission against.
    if (!practice) return {};
    _store.requirePermission(permission::clinical, *practice);
    return _store.database.rows(QStringLiteral("SELECT * FROM encounter_services WHERE encounter_id=? ORDER BY id"),
                                {encounter});
}

Rows ClinicalStore::allergies(Id practice, Id file) {
    _store.requirePermission(permission::clinical, practice);
    return _store.database.rows(QStringLiteral("SELECT * FROM allergies WHERE practice=? AND file=? ORDER BY id"),
                                {practice, file});
}

// Lists only rows with active=1, a filter the allergies don't have. The insert for medicines
// doesn't set that column, so its default decides whether a new medicine appears here.
Rows ClinicalStore::patientMedicines(Id practice, Id file) {
    _store.requirePermission(permission::clinical, practice);
    return _store.database.rows(
        QStringLiteral("SELECT * FROM patient_medicines WHERE practice=? AND file=? AND active=1 ORDER BY id"),
        {practice, file});
}

Id ClinicalStore::addObservation(Id encounter, const QString& name, const QString& value, const QString& unit) {
    return _store.transaction([&] {
        _requireEncounter(encounter);
        // All three parts are required after trimming, and the value is stored as the text
        // entered, so it need not be a number.
        const QString n = name.trimmed(), v = value.trimmed(), u = unit.trimmed();
        if (n.isEmpty() || v.isEmpty() || u.isEmpty())
            throw UserError(QStringLiteral("Enter the observation name, value and unit."));
        _store.database.run(QStringLiteral("INSERT INTO observations(encounter_id,name,value,unit,recorded_at) "
                                           "VALUES(?,?,?,?,?)"),
                            {encounter, n, v, u, utcNow()});
        return _store.database.lastInsertRowId();
    });
}

Id ClinicalStore::addAllergy(Id practice, Id file, const QString& substance, const QString& reaction) {
    return addPatientEntry(_store, kAllergy, practice, file, substance, reaction);
}

Id ClinicalStore::addPatientMedicine(Id practice, Id file, const QString& name, const QString& dose) {
    return addPatientEntry(_store, kMedicine, practice, file, name, dose);
}

Id ClinicalStore::confirmEncounterService(Id encounter, const QString& description) {
    return _store.transaction([&] {
        // The encounter check also supplies the practice under which the confirmation is audited.
        const Id practice = _requireEncounter(encounter);
        const QString d = description.trimmed();
        if (!lengthWithin(d, 1, 200)) throw UserError(QStringLiteral("Enter the confirmed service."));
        // The row is written as confirmed from the start, with the current actor and time, so
        // there is no unconfirmed stage in between.
        _store.database.run(QStringLiteral("INSERT INTO encounter_services(encounter_id,description,confirmed,"
                                           "confirmed_by,confirmed_at) VALUES(?,?,1,?,?)"),
                            {encounter, d, _store.actor(), utcNow()});
        const Id id = _store.database.lastInsertRowId();
        _store._audit(practice, QStringLiteral("confirmed"), QStringLiteral("encounter-service"), id);
        return id;
    });
}

}  // namespace qb
