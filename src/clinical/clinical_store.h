#pragma once

#include "store/store.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qb {

// The visit: encounters of arrived appointments and walk-ins, chart entries, the consultation note and the
// primary diagnosis, and the clinical code reference they are checked against. Needs "clinical" unless said.
class ClinicalStore {
public:
    explicit ClinicalStore(Store& store) : _store(store) {}

    // --- encounters ---
    // Opens the encounter of an Arrived appointment once and puts its queue entry into consultation.
    Row startEncounter(Id practice, Id appointment);
    // Id, service_day and practitioner, newest service day first.
    Rows patientEncounters(Id practice, Id file);
    Rows priorEncounters(Id practice, Id file, std::optional<Id> except);
    Row chartPatient(Id practice, Id file);

    // --- walk-ins ---
    // Queues a walk-in as Waiting; needs only "appointments". Returns the queue entry id.
    Id arriveWalkIn(Id practice, Id file, const QString& practitioner);
    // The walk-in's encounter, opened once per key within the practice. Opened from a queue entry, it is linked to
    // that entry alone; otherwise to the patient's first waiting walk-in, or to a new entry.
    Row startWalkIn(Id practice, Id file, const QString& practitioner, const QString& walkInKey,
                    std::optional<Id> queueEntry = std::nullopt);

    // --- chart ---
    Rows observations(Id encounter);
    Rows encounterServices(Id encounter);
    Rows allergies(Id practice, Id file);
    Rows patientMedicines(Id practice, Id file);
    Id addObservation(Id encounter, const QString& name, const QString& value, const QString& unit);
    Id addAllergy(Id practice, Id file, const QString& substance, const QString& reaction = {});
    Id addPatientMedicine(Id practice, Id file, const QString& name, const QString& dose = {});
    Id confirmEncounterService(Id encounter, const QString& description);

    // --- consultation note ---
    std::optional<Row> noteDraft(Id encounter);
    Rows noteVersions(Id encounter);
    // Saves over the draft version the caller last saw (0: none). Returns the new version.
    std::int64_t saveNoteDraft(Id encounter, const QString& text, std::int64_t seenVersion);
    void signNote(Id encounter, const QString& text, std::int64_t seenVersion);
    void amendNote(Id encounter, const QString& text, const QString& reason);

    // --- diagnosis and codes ---
    // The reference row of the code valid on the day; needs "codes" or "clinical".
    Row validateClinicalCode(const QString& system, const QString& code, const QString& day,
                             bool requirePrimary = false);
    Id addEncounterDiagnosis(Id encounter, const QString& code);
    // Needs "clinical", or "finance" for an account without it.
    std::optional<Row> primaryDiagnosis(Id encounter);
    // Fills the reference from a CSV code list (ICD-10 master table or NAPPI list); all rows or none.
    // Returns the number of rows read. Administrators only.
    std::int64_t importClinicalCodes(const QString& path);
    // The same import in steps on the event loop, so that the window keeps painting through a long list: the file
    // is read some rows at a time and written in one transaction at the end. `done` gets the failure, or none and
    // the number of rows read; `progress` the characters read of the file's. Ends unheard when the owner goes.
    void importClinicalCodes(const QString& path, QObject& owner,
                             std::function<void(std::exception_ptr failure, std::int64_t rows)> done,
                             std::function<void(int read, int size)> progress = {});

private:
    struct CodeImport;
    std::vector<SteppedWork::Step> _importSteps(const QString& path, const std::shared_ptr<CodeImport>& work,
                                                int rowsPerStep, std::function<void(int, int)> progress);
    // The encounter's practice, or none when there is no such encounter.
    std::optional<Id> _encounterPractice(Id encounter);
    // The practice of an encounter that must exist ("Consultation was not found."), its permission checked.
    Id _requireEncounter(Id encounter);
    void _routeQueueEntry(Id practice, Id appointment, Id encounter);
    Row _encounter(Id id);
    struct Registration {
        QString number{};
        QString pcns{};
        QString group{};
    };
    // The registration on the day of the one active practitioner a walk-in names; empty for any other name.
    Registration _walkInRegistration(Id practice, const QString& practitioner, const QString& day);

    Store& _store;
};

}  // namespace qb
