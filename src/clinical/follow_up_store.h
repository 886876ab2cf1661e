#pragma once

#include "store/store.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qb {

// The record of one follow-up item as it is created: what it is, for whom, and when it is due.
struct ClinicalRecordDetails {
    Id file = 0;
    QString kind{};  // "Result", "Document", "Referral" or "Recall"
    QString title{};
    QString details{};
    QString occurredOn{};
    std::optional<QString> dueOn{};
    std::optional<Id> encounterId{};
};

// Result, Document, Referral and Recall, in the order the add-record dialog offers them.
const QStringList& clinicalRecordKinds();
// The statuses a record in this status may move to: Pending to Reviewed, Completed or Cancelled, Reviewed to
// Completed or Cancelled; Completed and Cancelled are final.
QStringList clinicalRecordMoves(const QString& status);

// The clinical follow-up inbox: results, documents, referrals and recalls of a practice's patients, moved through
// their statuses by a clinician owner, and the queue of results not yet linked to a patient. Every operation needs
// "clinical" for the practice (a record's own practice where it is addressed by id).
class FollowUpStore {
public:
    explicit FollowUpStore(Store& store) : _store(store) {}

    // --- records ---
    Id addClinicalRecord(Id practice, const ClinicalRecordDetails& details);
    // In work order: Pending, then Reviewed, then closed; by due day (none last), newer first. With patient_name.
    // With a limit, only the first that many, read through the work-order index alone.
    Rows clinicalRecords(Id practice, std::optional<Id> file = std::nullopt, std::optional<int> limit = std::nullopt);
    // Stamps the first opening only; the status stays.
    void openClinicalRecord(Id record);
    void updateClinicalRecordStatus(Id record, const QString& status);
    void assignClinicalRecord(Id record, const QString& owner, const QString& nextAction);
    // Flags open records due before the review day, each once. Returns how many were flagged now.
    std::int64_t escalateOverdueClinicalRecords(Id practice, const QString& reviewDay);
    // Always refused: certificates wait for verified sign-off rules.
    [[noreturn]] void issueOfficialCertificate(Id practice, Id file);

    // --- document versions ---
    Rows documentVersions(Id record);
    // Returns the new version number.
    std::int64_t addDocumentVersion(Id record, const QString& summary, const QString& localName);

    // --- unmatched results ---
    Rows unmatchedResults(Id practice);
    Id addUnmatchedResult(Id practice, const QString& title, const QString& details, const QString& receivedOn);
    // Links the result to the patient as a Pending Result record, once. Returns that record's id.
    Id matchUnmatchedResult(Id practice, Id result, Id file);

private:
    // The record's practice and status, its permission checked; "Clinical record was not found." without it.
    Row _requireRecord(Id record);

    Store& _store;
};

}  // namespace qb
