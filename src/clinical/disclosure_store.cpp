/*
 * Keeps the authorities under which a dependant's notes may go to a representative, the requests
 * made under them, and the reads that follow. An authority row comes first, a request then stores
 * that authority's id, and deciding, revoking and reading all go through this link, so revoking
 * one authority shuts its open requests too. A request starts as Pending and becomes Approved,
 * Denied or Revoked, and an Approved one can still be Revoked. Each write shares a transaction
 * with its audit entry, and a failed check leaves by UserError. Days are compared as text, which
 * relies on their year-first form.
 */
#include "clinical/disclosure_store.h"

#include "store/permissions.h"
#include "store/text_length.h"

namespace qb {

namespace {

// In microseconds: 2,592,000 seconds times 1000 times 1000 is 2,592,000,000,000. That does not fit
// in 32 bits, so the LL suffix is needed to make the whole product 64-bit.
constexpr std::int64_t kApprovalLimitMicros = 2592000LL * 1000 * 1000;

const QString kRequestNotFound = QStringLiteral("Disclosure request was not found.");
const QString kRequestEntity = QStringLiteral("dependent-note-access");
const QString kAuthorityEntity = QStringLiteral("disclosure-authority");

// Looks the file up within the given practice, so a file number that exists only at another
// practice does not count.
bool isPatient(Database& db, Id practice, Id file) {
    return db.one(QStringLiteral("SELECT 1 FROM patients WHERE practice=? AND file=?"), {practice, file}).has_value();
}

}  // namespace

// Adds a fixed span to the current instant and only then takes the local date. On 1 June the
// result is 1 July, except that a clock change in between can move it by a day close to midnight.
QString disclosureLimitDay() { return localDateOf(utcInstant(microsSinceEpoch() + kApprovalLimitMicros)); }

// The query filters by practice alone, so revoked and expired authorities are listed too. Both
// joins are inner, so an authority shows only while both of its patient rows exist in the same
// practice.
Rows DisclosureStore::disclosureAuthorities(Id practice) {
    _store.requirePermission(permission::disclosureReview, practice);
    return _store.database.rows(
        QStringLiteral("SELECT a.*,d.name AS dependant_name,r.name AS representative_name "
                       "FROM disclosure_authorities a "
                       "JOIN patients d ON d.practice=a.practice AND d.file=a.dependant_file "
                       "JOIN patients r ON r.practice=a.practice AND r.file=a.representative_file "
                       "WHERE a.practice=? ORDER BY a.id DESC LIMIT 200"),
        {practice});
}

Rows DisclosureStore::disclosureRequests(Id practice) {
    // The permission to demand is chosen first and then checked for this practice. A user holding
    // neither is therefore refused for the lesser one, disclosureRequest.
    _store.requirePermission(
        _store.can(permission::disclosureReview) ? permission::disclosureReview : permission::disclosureRequest,
        practice);
    // The columns are named one by one, so the ids of the authority and of the staff who recorded
    // or reviewed a request are not handed to the caller.
    return _store.database.rows(
        QStringLiteral("SELECT q.id,q.practice,q.dependant_file,q.requester_file,q.purpose,q.scope,q.status,"
                       "q.requested_at,q.expires_at,q.decision_reason,d.name AS dependant_name,"
                       "h.name AS requester_name FROM access_requests q "
                       "JOIN patients d ON d.practice=q.practice AND d.file=q.dependant_file "
                       "JOIN patients h ON h.practice=q.practice AND h.file=q.requester_file "
                       "WHERE q.practice=? ORDER BY q.id DESC LIMIT 200"),
        {practice});
}

// The period may start in the future: the row is stored now, but requestDependentNotes does not
// find it before valid_from. An absent validTo means no end date.
Id DisclosureStore::verifyDisclosureAuthority(Id practice, Id dependantFile, Id representativeFile,
                                              const QString& reference, const QString& validFrom,
                                              const std::optional<QString>& validTo) {
    return _store.transaction([&] {
        _store.requirePermission(permission::disclosureReview, practice);
        const QString ref = reference.trimmed();
        // Both dates must be valid before they are compared, since text order is day order only
        // for well-formed dates. From 2024-05-10 to 2024-05-10 passes as a one-day authority,
        // while an end of 2024-05-09 fails.
        const bool periodValid = validDate(validFrom) && (!validTo || (validDate(*validTo) && *validTo >= validFrom));
        if (dependantFile == representativeFile || !lengthWithin(ref, 1, 200) || !periodValid ||
            !isPatient(_store.database, practice, dependantFile) ||
            !isPatient(_store.database, practice, representativeFile))
            throw UserError(QStringLiteral("Check both patient files, authority reference and validity dates."));
        // Today itself is still accepted as the last day, in line with the valid_to>= test used
        // when a request looks for its authority.
        if (validTo && *validTo < localToday()) throw UserError(QStringLiteral("The authority has already expired."));
        // Without a signed-in reviewer the required verified_by refuses the insert.
        _store.database.run(
            QStringLiteral("INSERT INTO disclosure_authorities(practice,dependant_file,"
                           "representative_file,authority_reference,verified_by,verified_at,"
                           "valid_from,valid_to) VALUES(?,?,?,?,?,?,?,?)"),
            {practice, dependantFile, representativeFile, ref, _store.userId(), utcNow(), validFrom, validTo});
        // Read straight after the insert, before the audit call, so that no later insert can
        // change which id is returned.
        const Id id = _store.database.lastInsertRowId();
        _store._audit(practice, QStringLiteral("authority-verified"), kAuthorityEntity, id);
        return id;
    });
}

// The patient files are not looked up here. They have to match a stored authority of this
// practice, and verifyDisclosureAuthority checked both files when it wrote one.
Id DisclosureStore::requestDependentNotes(Id practice, Id dependantFile, Id holderFile, const QString& purpose) {
    return _store.transaction([&] {
        _store.requirePermission(permission::disclosureRequest, practice);
        const QString stated = purpose.trimmed();
        if (dependantFile == holderFile || !lengthWithin(stated, 1, 500))
            throw UserError(QStringLiteral("Enter the dependant, account holder and a specific purpose."));
        const QString today = localToday();
        // MAX(id) picks the latest of several current authorities: with ids 4 and 9 both current,
        // the request is tied to 9, and revoking 4 later does not touch it. The aggregate gives
        // one row even when nothing matches, so no authority shows up as a null value. ?4 is
        // today, bound once and used for both ends of the period.
        const auto authority = _store.database.scalar(
            QStringLiteral("SELECT MAX(id) FROM disclosure_authorities WHERE practice=?1 AND dependant_file=?2 AND "
                           "representative_file=?3 AND revoked_at IS NULL AND valid_from<=?4 AND "
                           "(valid_to IS NULL OR valid_to>=?4)"),
            {practice, dependantFile, holderFile, today});
        if (authority.isNull())
            throw UserError(QStringLiteral("No current, independently verified disclosure authority exists."));
        _store.database.run(QStringLiteral("INSERT INTO access_requests(practice,dependant_file,requester_file,"
                                           "authority_id,purpose,scope,status,requested_by,requested_at) "
                                           "VALUES(?,?,?,?,?,'clinical-notes','Pending',?,?)"),
                            {practice, dependantFile, holderFile, authority, stated, _store.userId(), utcNow()});
        const Id id = _store.database.lastInsertRowId();
        _store._audit(practice, QStringLiteral("requested"), kRequestEntity, id);
        return id;
    });
}

// The request is read before the permission check because only its row tells which practice to
// check. An unknown id therefore gives the not-found error first. For a denial expiresOn is
// neither checked nor stored.
void DisclosureStore::decideDisclosureRequest(Id request, bool approve, const QString& expiresOn,
                                              const QString& reason) {
    _store.transaction([&] {
        const auto row = _store.database.one(
            QStringLiteral("SELECT q.practice,q.status,q.requested_by,a.verified_by,a.revoked_at,a.valid_from,"
                           "a.valid_to FROM access_requests q JOIN disclosure_authorities a ON a.id=q.authority_id "
                           "WHERE q.id=?"),
            {request});
        if (!row) throw UserError(kRequestNotFound);
        const Id practice = row->integer(QStringLiteral("practice"));
        _store.requirePermission(permission::disclosureReview, practice);
        const QString why = reason.trimmed();
        const QString today = localToday();
        const auto decider = _store.userId();
        const auto validTo = row->optText(QStringLiteral("valid_to"));
        // Nobody decides a request they recorded or under an authority they verified.
        const bool independent = decider != row->optInteger(QStringLiteral("verified_by")) &&
                                 decider != row->optInteger(QStringLiteral("requested_by"));
        const QString notDecidable = QStringLiteral(
            "This request needs a current authority and an independent reviewer with a recorded reason.");
        // The authority is tested again here because it may have been revoked or have run out
        // since the request was recorded. All these refusals share one message, and they apply to
        // denials as well as approvals.
        if (row->text(QStringLiteral("status")) != QLatin1String("Pending") ||
            !row->isNull(QStringLiteral("revoked_at")) || row->text(QStringLiteral("valid_from")) > today ||
            (validTo && *validTo < today) || !independent || !lengthWithin(why, 1, 500))
            throw UserError(notDecidable);
        if (approve) {
            // Checked for form first, because the comparisons below mean nothing for malformed
            // text. An approval ending today is allowed.
            if (!validDate(expiresOn) || expiresOn < today)
                throw UserError(QStringLiteral("Choose a valid disclosure expiry date."));
            // The earlier of the two limits wins. On 1 June with an authority valid to 20 June, an
            // expiry of 20 June passes and 25 June is refused, although the general limit would
            // run to 1 July.
            if (expiresOn > disclosureLimitDay() || (validTo && expiresOn > *validTo))
                throw UserError(QStringLiteral(
                    "Disclosure access must expire within 30 days and within the verified authority period."));
        }
        // The status is tested again in the WHERE clause, so a request that is no longer Pending
        // changes no row and the count below turns that into an error instead of a second
        // decision.
        const auto changed = _store.database.run(
            QStringLiteral("UPDATE access_requests SET status=?,reviewed_by=?,decision_reason=?,decided_at=?,"
                           "expires_at=? WHERE id=? AND status='Pending'"),
            {approve ? QStringLiteral("Approved") : QStringLiteral("Denied"), decider, why, utcNow(),
             approve ? Value(expiresOn) : Value(), request});
        if (changed != 1) throw UserError(notDecidable);
        _store._audit(practice, approve ? QStringLiteral("approved") : QStringLiteral("denied"), kRequestEntity,
                      request);
    });
}

void DisclosureStore::revokeDisclosureAuthority(Id authority, const QString& reason) {
    _store.transaction([&] {
        const auto practice = _store.database.scalar(
            QStringLiteral("SELECT practice FROM disclosure_authorities WHERE id=?"), {authority});
        if (practice.isNull()) throw UserError(QStringLiteral("Disclosure authority was not found."));
        _store.requirePermission(permission::disclosureReview, practice.integer());
        const QString why = reason.trimmed();
        if (!lengthWithin(why, 1, 500)) throw UserError(QStringLiteral("Enter a reason for revoking authority."));
        // Taken once, so the authority and the requests it closes carry the same time.
        const QString now = utcNow();
        // A second revocation keeps the first one's time and reason.
        _store.database.run(QStringLiteral("UPDATE disclosure_authorities SET revoked_at=?,revocation_reason=? "
                                           "WHERE id=? AND revoked_at IS NULL"),
                            {now, why, authority});
        // Denied and already Revoked requests keep their own reason and time. An Approved one has
        // its decision reason replaced by the revocation reason, and its changed status stops
        // disclosedNoteVersions from then on.
        _store.database.run(QStringLiteral("UPDATE access_requests SET status='Revoked',decision_reason=?,"
                                           "decided_at=? WHERE authority_id=? AND status IN ('Pending','Approved')"),
                            {why, now, authority});
        _store._audit(practice.integer(), QStringLiteral("revoked"), kAuthorityEntity, authority);
    });
}

Rows DisclosureStore::disclosedNoteVersions(Id request) {
    // No transaction: the audit of a read, and of a refused one, stays whatever follows.
    const auto row = _store.database.one(
        QStringLiteral("SELECT q.practice,q.dependant_file,q.status,q.expires_at,a.revoked_at FROM access_requests q "
                       "JOIN disclosure_authorities a ON a.id=q.authority_id WHERE q.id=?"),
        {request});
    if (!row) throw UserError(kRequestNotFound);
    const Id practice = row->integer(QStringLiteral("practice"));
    _store.requirePermission(permission::disclosureRead, practice);
    const auto expires = row->optText(QStringLiteral("expires_at"));
    // All conditions are tested on each read, so a revocation or a passed expiry takes effect at
    // once without any job that updates statuses. An expiry of 20 June still allows reading on 20
    // June. The authority's own valid_to need not be read here, because the decision never lets
    // expires_at go beyond it.
    if (row->text(QStringLiteral("status")) != QLatin1String("Approved") ||
        !row->isNull(QStringLiteral("revoked_at")) || !expires || *expires < localToday()) {
        _store._recordDeniedAccess(permission::disclosureRead, practice);
        throw UserError(QStringLiteral("This disclosure approval is no longer active."));
    }
    // Versions of different encounters on one day are interleaved by version number: encounters 7
    // and 9 with two versions each come as 7 v1, 9 v1, 7 v2, 9 v2.
    Rows versions = _store.database.rows(
        QStringLiteral("SELECT v.* FROM note_versions v JOIN encounters e ON e.id=v.encounter_id "
                       "WHERE e.practice=? AND e.file=? ORDER BY e.service_day,v.version,v.encounter_id"),
        {practice, row->integer(QStringLiteral("dependant_file"))});
    // Written before the rows are returned, so if the audit entry fails with an exception the
    // caller gets no notes.
    _store._audit(practice, QStringLiteral("disclosed"), kRequestEntity, request);
    return versions;
}

}  // namespace qb
