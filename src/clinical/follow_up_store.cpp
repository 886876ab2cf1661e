/*
 * Runs the follow-up work of a practice: records that move from Pending to a closed status,
 * numbered versions of document records, and a queue of results that have no patient yet. Records
 * enter in two ways, typed in through addClinicalRecord or taken from the queue by
 * matchUnmatchedResult, and both end in the same insert, which starts them as Pending without an
 * owner. An owner must then be assigned before a record can be marked Reviewed or Completed.
 * Methods that get only a record id first read its practice from the row, because the permission
 * is checked against that practice.
 */
#include "clinical/follow_up_store.h"

#include "store/permissions.h"
#include "store/text_length.h"

namespace qb {

namespace {

const QString kRecordNotFound = QStringLiteral("Clinical record was not found.");
const QString kRecord = QStringLiteral("clinical-record");
const QString kPending = QStringLiteral("Pending");
// Sorts by a rank for the status, so Pending comes before Reviewed and closed records come last. A
// missing due day is replaced by 9999-12-31 and falls behind real ones, and the id settles ties.
// SQLite uses an index on expressions only when the query writes the same expressions, so a change
// here has to be made in the index too.
const QString kWorkOrder = QStringLiteral(
    "CASE r.status WHEN 'Pending' THEN 0 WHEN 'Reviewed' THEN 1 ELSE 2 END,COALESCE(r.due_on,'9999-12-31'),"
    "r.occurred_on DESC,r.id DESC");

// Cancelling is left out on purpose of the rule: a record nobody owns can still be cancelled.
bool ownerRequiredFor(const QString& status) {
    return status == QLatin1String("Reviewed") || status == QLatin1String("Completed");
}

// Checks nothing itself. The caller must already have verified permission, patient and values, and
// must hold the transaction, so that the id read back belongs to this insert.
Id insertRecord(Store& store, Id practice, const ClinicalRecordDetails& record) {
    store.database.run(QStringLiteral("INSERT INTO clinical_records(practice,file,encounter_id,kind,title,details,"
                                      "status,occurred_on,due_on,created_by,created_at) "
                                      "VALUES(?,?,?,?,?,?,'Pending',?,?,?,?)"),
                       {practice, record.file, record.encounterId, record.kind, record.title, record.details,
                        record.occurredOn, record.dueOn, store.actor(), utcNow()});
    return store.database.lastInsertRowId();
}

}  // namespace

// Also the list addClinicalRecord validates against, so a kind added here is accepted there at
// once. The list is built on the first call and lives until the program ends, which keeps the
// returned reference valid.
const QStringList& clinicalRecordKinds() {
    static const QStringList kinds{QStringLiteral("Result"), QStringLiteral("Document"), QStringLiteral("Referral"),
                                   QStringLiteral("Recall")};
    return kinds;
}

QStringList clinicalRecordMoves(const QString& status) {
    if (status == kPending)
        return {QStringLiteral("Reviewed"), QStringLiteral("Completed"), QStringLiteral("Cancelled")};
    if (status == QLatin1String("Reviewed")) return {QStringLiteral("Completed"), QStringLiteral("Cancelled")};
    // An unknown status lands here as well and gets no moves, so updateClinicalRecordStatus
    // refuses it.
    return {};
}

// Opens no transaction of its own. Methods that write call it inside theirs, so the row they
// decide on and the row they change are seen in the same transaction.
Row FollowUpStore::_requireRecord(Id record) {
    const auto row =
        _store.database.one(QStringLiteral("SELECT practice,status,owner FROM clinical_records WHERE id=?"), {record});
    if (!row) throw UserError(kRecordNotFound);
    _store.requirePermission(permission::clinical, row->integer(QStringLiteral("practice")));
    return *row;
}

Id FollowUpStore::addClinicalRecord(Id practice, const ClinicalRecordDetails& details) {
    return _store.transaction([&] {
        _store.requirePermission(permission::clinical, practice);
        // A copy, so that the trimmed texts are what gets both measured and stored.
        ClinicalRecordDetails record = details;
        record.title = details.title.trimmed();
        record.details = details.details.trimmed();
        // occurredOn is not yet validated at this point, but the condition below requires that
        // too, so this result counts only when both dates are well formed. A record of 2024-03-10
        // may be due the same day but not on 2024-03-09.
        const bool dueValid = !record.dueOn || (validDate(*record.dueOn) && *record.dueOn >= record.occurredOn);
        if (!clinicalRecordKinds().contains(record.kind) || !lengthWithin(record.title, 1, 200) ||
            !lengthWithin(record.details, 0, 10000) || !validDate(record.occurredOn) || !dueValid)
            throw UserError(QStringLiteral("Check the record type, title and dates."));
        _store._requirePatient(practice, record.file);
        // The encounter must match both practice and file. An id that merely exists could
        // otherwise tie the record to another patient's consultation.
        if (record.encounterId &&
            !_store.database.one(QStringLiteral("SELECT 1 FROM encounters WHERE id=? AND practice=? AND file=?"),
                                 {*record.encounterId, practice, record.file}))
            throw UserError(QStringLiteral("Consultation does not belong to this patient."));
        const Id id = insertRecord(_store, practice, record);
        _store._audit(practice, QStringLiteral("created"), kRecord, id);
        return id;
    });
}

Rows FollowUpStore::clinicalRecords(Id practice, std::optional<Id> file, std::optional<int> limit) {
    _store.requirePermission(permission::clinical, practice);
    // The work order is the one the practice's work-order index holds, so a practice of many years reads in order
    // and a limited read stops after its rows; the records stay the outer loop whatever the statistics say.
    const QString sql = QStringLiteral(
                            "SELECT r.*,p.name AS patient_name FROM clinical_records r "
                            "CROSS JOIN patients p ON p.practice=r.practice AND p.file=r.file WHERE r.practice=?1") +
                        (file ? QStringLiteral(" AND r.file=?2") : QString()) + QStringLiteral(" ORDER BY ") +
                        kWorkOrder + (limit ? QStringLiteral(" LIMIT ?3") : QString());
    // ?2 is not in the text without a file, so its value there is never read.
    Params params{practice};
    if (file || limit) params.emplace_back(file.value_or(0));
    // The limit must be the third value because the text calls it ?3. With limit 20 and no file
    // the values are practice, 0, 20; with file 9 and no limit they are practice, 9.
    if (limit) params.emplace_back(*limit);
    return _store.database.rows(sql, params);
}

void FollowUpStore::openClinicalRecord(Id record) {
    _store.transaction([&] {
        _requireRecord(record);
        // A later opening matches no row and passes silently, so the first time stays and the
        // caller need not know whether the record was opened before.
        _store.database.run(QStringLiteral("UPDATE clinical_records SET opened_at=? WHERE id=? AND opened_at IS NULL"),
                            {utcNow(), record});
    });
}

void FollowUpStore::updateClinicalRecordStatus(Id record, const QString& status) {
    _store.transaction([&] {
        const Row current = _requireRecord(record);
        // Tested before the move itself, so an unowned record asked to become Reviewed or
        // Completed reports the missing owner first, whatever its present status.
        if (ownerRequiredFor(status) && current.text(QStringLiteral("owner")).trimmed().isEmpty())
            throw UserError(QStringLiteral("Assign a clinician owner before recording review or follow-up."));
        const QString from = current.text(QStringLiteral("status"));
        // Staying in the same status is no move either: Pending to Pending is refused because the
        // list for Pending does not contain it.
        if (!clinicalRecordMoves(from).contains(status))
            throw UserError(QStringLiteral("This clinical record cannot move to that status."));
        _store.database.run(QStringLiteral("UPDATE clinical_records SET status=? WHERE id=? AND status=?"),
                            {status, record, from});
        // Record 42 going from Pending to Reviewed is logged as 42:Pending->Reviewed. The two
        // statuses are filled in by a single arg call, so text inserted for one is not searched
        // for placeholders again.
        _store._audit(current.integer(QStringLiteral("practice")), QStringLiteral("status-changed"), kRecord,
                      QStringLiteral("%1:%2->%3").arg(record).arg(from, status));
    });
}

void FollowUpStore::assignClinicalRecord(Id record, const QString& owner, const QString& nextAction) {
    _store.transaction([&] {
        const Row current = _requireRecord(record);
        const QString who = owner.trimmed();
        if (who.isEmpty()) throw UserError(QStringLiteral("Assign a clinician owner."));
        // Owner and next action are replaced together, so an empty next action clears the earlier
        // one.
        _store.database.run(QStringLiteral("UPDATE clinical_records SET owner=?,next_action=? WHERE id=?"),
                            {who, nextAction.trimmed(), record});
        _store._audit(current.integer(QStringLiteral("practice")), QStringLiteral("assigned"), kRecord, record);
    });
}

// The comparison is strict: with review day 2024-04-10 a record due that day is left alone and one
// due 2024-04-09 is flagged. The escalated=0 condition keeps flagged records out of the count, so
// a second run for the same day returns 0 if nothing has changed.
std::int64_t FollowUpStore::escalateOverdueClinicalRecords(Id practice, const QString& reviewDay) {
    return _store.transaction([&] {
        _store.requirePermission(permission::clinical, practice);
        if (!validDate(reviewDay)) throw UserError(QStringLiteral("Enter a valid review date."));
        return _store.database.run(
            QStringLiteral("UPDATE clinical_records SET escalated=1 WHERE practice=? AND status IN "
                           "('Pending','Reviewed') AND due_on IS NOT NULL AND due_on<? AND escalated=0"),
            {practice, reviewDay});
    });
}

// Permission and patient are checked first, so those errors take precedence over the general
// refusal. The function is declared noreturn, so every path has to end in a throw.
void FollowUpStore::issueOfficialCertificate(Id practice, Id file) {
    _store.requirePermission(permission::clinical, practice);
    _store._requirePatient(practice, file);
    throw UserError(QStringLiteral("Official certificates stay restricted until sign-off rules are verified."));
}

Rows FollowUpStore::documentVersions(Id record) {
    _requireRecord(record);
    return _store.database.rows(QStringLiteral("SELECT * FROM document_versions WHERE record_id=? ORDER BY version"),
                                {record});
}

std::int64_t FollowUpStore::addDocumentVersion(Id record, const QString& summary, const QString& localName) {
    return _store.transaction([&] {
        // The kind is part of the query, so an unknown id and a record of another kind both come
        // back null and get the same message.
        const auto practice = _store.database.scalar(
            QStringLiteral("SELECT practice FROM clinical_records WHERE id=? AND kind='Document'"), {record});
        if (practice.isNull()) throw UserError(QStringLiteral("Choose a document record."));
        _store.requirePermission(permission::clinical, practice.integer());
        const QString text = summary.trimmed();
        if (text.isEmpty()) throw UserError(QStringLiteral("Enter the document version summary."));
        // COALESCE turns the null of a record without versions into 0, so the first version is 1;
        // after versions 1 and 2 the next is 3. The read has to stay in one transaction with the
        // insert, or two writers could take the same number.
        const std::int64_t version =
            _store.database
                .scalar(QStringLiteral("SELECT COALESCE(MAX(version),0)+1 FROM document_versions WHERE record_id=?"),
                        {record})
                .integer();
        _store.database.run(QStringLiteral("INSERT INTO document_versions(record_id,version,summary,local_name,"
                                           "recorded_by,recorded_at) VALUES(?,?,?,?,?,?)"),
                            {record, version, text, localName.trimmed(), _store.actor(), utcNow()});
        return version;
    });
}

// Oldest received first. A result leaves this list when matchUnmatchedResult sets its status to
// Matched.
Rows FollowUpStore::unmatchedResults(Id practice) {
    _store.requirePermission(permission::clinical, practice);
    return _store.database.rows(QStringLiteral("SELECT * FROM unmatched_results WHERE practice=? AND "
                                               "status='Unmatched' ORDER BY received_on,id"),
                                {practice});
}

// Only the title and a valid date are required, with no upper length. No patient is asked for,
// since that is settled when the result is matched.
Id FollowUpStore::addUnmatchedResult(Id practice, const QString& title, const QString& details,
                                     const QString& receivedOn) {
    return _store.transaction([&] {
        _store.requirePermission(permission::clinical, practice);
        const QString heading = title.trimmed();
        if (heading.isEmpty() || !validDate(receivedOn))
            throw UserError(QStringLiteral("Enter the result title and received date."));
        _store.database.run(QStringLiteral("INSERT INTO unmatched_results(practice,title,details,received_on,status) "
                                           "VALUES(?,?,?,?,'Unmatched')"),
                            {practice, heading, details.trimmed(), receivedOn});
        const Id id = _store.database.lastInsertRowId();
        _store._audit(practice, QStringLiteral("queued"), QStringLiteral("unmatched-result"), id);
        return id;
    });
}

Id FollowUpStore::matchUnmatchedResult(Id practice, Id result, Id file) {
    return _store.transaction([&] {
        _store.requirePermission(permission::clinical, practice);
        _store._requirePatient(practice, file);
        // Filtering on Unmatched is what makes a match happen once: a repeated call finds no row
        // and stops before a second record is inserted.
        const auto queued = _store.database.one(
            QStringLiteral("SELECT * FROM unmatched_results WHERE practice=? AND id=? AND status='Unmatched'"),
            {practice, result});
        if (!queued) throw UserError(QStringLiteral("This result is no longer unmatched."));
        // The result's own title and details, as received, whatever their length.
        const Id record = insertRecord(_store, practice,
                                       {.file = file,
                                        .kind = QStringLiteral("Result"),
                                        .title = queued->text(QStringLiteral("title")),
                                        .details = queued->text(QStringLiteral("details")),
                                        .occurredOn = queued->text(QStringLiteral("received_on"))});
        _store.database.run(QStringLiteral("UPDATE unmatched_results SET status='Matched',matched_file=?,"
                                           "reviewed_by=?,reviewed_at=? WHERE id=? AND status='Unmatched'"),
                            {file, _store.actor(), utcNow(), result});
        _store._audit(practice, QStringLiteral("matched"), QStringLiteral("unmatched-result"), result);
        return record;
    });
}

}  // namespace qb
