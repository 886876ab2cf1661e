// The authorities under which another patient of the practice may receive an account holder's statement.
#include "billing/statement_store.h"
#include "store/clock.h"
#include "store/permissions.h"
#include "store/text_length.h"

namespace qb {

namespace {

// Limits for the trimmed texts; granting and revoking share the one for evidence.
constexpr int kMaxReference = 120;
constexpr int kMaxEvidence = 1000;

}  // namespace

Rows StatementStore::authorisedStatementRecipients(Id practice, Id file, const QString& day) {
    _store.requirePermission(permission::finance, practice);
    if (!validDate(day)) throw UserError(QStringLiteral("Enter a valid authorization date."));
    // Days are compared as text, which is date order for YYYY-MM-DD, and both ends count: an
    // authority from 2024-03-01 to 2024-03-31 is active on the 31st but not on 1 April. A NULL or
    // empty valid_to means no end. A revocation removes the authority for whatever day is asked,
    // including days before it was revoked.
    return _store.database.rows(
        QStringLiteral("SELECT a.*, p.name AS recipient_name FROM statement_recipient_authorities a "
                       "JOIN patients p ON p.practice=a.practice AND p.file=a.recipient_file "
                       "WHERE a.practice=?1 AND a.patient_file=?2 AND a.valid_from<=?3 AND "
                       "(a.valid_to IS NULL OR a.valid_to='' OR a.valid_to>=?3) AND NOT EXISTS (SELECT 1 FROM "
                       "statement_recipient_decisions d WHERE d.authority_id=a.id AND d.status='Revoked') "
                       "ORDER BY p.name COLLATE NOCASE, a.id"),
        {practice, file, day});
}

Rows StatementStore::statementRecipientAuthorities(Id practice, Id file) {
    _store.requirePermission(permission::finance, practice);
    // The LEFT JOIN keeps authorities without a decision, and COALESCE turns their missing columns
    // into empty texts. An authority would be listed once per decision row, so the list relies on
    // revokeStatementRecipient adding at most one.
    return _store.database.rows(
        QStringLiteral("SELECT a.*, p.name AS recipient_name, COALESCE(d.status,'') AS decision_status, "
                       "COALESCE(d.evidence,'') AS decision_evidence, COALESCE(d.decided_at,'') AS decided_at "
                       "FROM statement_recipient_authorities a "
                       "JOIN patients p ON p.practice=a.practice AND p.file=a.recipient_file "
                       "LEFT JOIN statement_recipient_decisions d ON d.authority_id=a.id "
                       "WHERE a.practice=? AND a.patient_file=? ORDER BY a.id DESC"),
        {practice, file});
}

Id StatementStore::grantStatementRecipient(Id practice, Id file, const StatementRecipientGrant& grant) {
    return _store.transaction([&] {
        _store.requirePermission(permission::finance, practice);
        const QString reference = grant.authorityReference.trimmed();
        const QString evidence = grant.evidence.trimmed();
        Database& db = _store.database;
        // A count of 2 means that holder and recipient both have a file in this practice; a file
        // number known only in another practice is not counted.
        const bool bothFiles =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM patients WHERE practice=? AND file IN (?,?)"),
                      {practice, file, grant.recipientFile})
                .integer() == 2;
        // No end date passes. A given one must be valid and not before the start; the same day is
        // allowed and makes a one-day authority. The start itself is validated in the condition
        // below, so comparing with a malformed one here lets nothing through.
        const bool validTo = !grant.validTo || (validDate(*grant.validTo) && *grant.validTo >= grant.validFrom);
        if (grant.recipientFile == file || !bothFiles || !lengthWithin(reference, 1, kMaxReference) ||
            !lengthWithin(evidence, 1, kMaxEvidence) || !validDate(grant.validFrom) || !validTo)
            throw UserError(QStringLiteral(
                "Select a different patient recipient and provide valid dates, authority reference and evidence."));
        db.run(QStringLiteral("INSERT INTO statement_recipient_authorities(practice,patient_file,recipient_file,"
                              "authority_reference,evidence,valid_from,valid_to,granted_by,granted_at) "
                              "VALUES(?,?,?,?,?,?,?,?,?)"),
               {practice, file, grant.recipientFile, reference, evidence, grant.validFrom, grant.validTo,
                _store.actor(), utcNow()});
        // Read before the audit call, because a later insert on the same connection would replace
        // the id that is returned to the caller.
        const Id id = db.lastInsertRowId();
        _store._audit(practice, QStringLiteral("authorised"), QStringLiteral("statement-recipient"), id);
        return id;
    });
}

// Revoking adds a decision row and leaves the authority row untouched, so the evidence of the
// grant stays readable beside that of the revocation.
void StatementStore::revokeStatementRecipient(Id practice, Id authority, const QString& evidence) {
    _store.transaction([&] {
        _store.requirePermission(permission::finance, practice);
        const QString trimmed = evidence.trimmed();
        Database& db = _store.database;
        // The lookup includes the practice because the permission was required for that practice
        // only; an id belonging to another one is refused like an unknown id.
        if (!db.one(QStringLiteral("SELECT 1 FROM statement_recipient_authorities WHERE id=? AND practice=?"),
                    {authority, practice}) ||
            !lengthWithin(trimmed, 1, kMaxEvidence))
            throw UserError(QStringLiteral("Select an authorization and enter revocation evidence."));
        // A decision of whatever status blocks a second one, which keeps the first evidence, actor
        // and time as the record.
        if (db.one(QStringLiteral("SELECT 1 FROM statement_recipient_decisions WHERE authority_id=?"), {authority}))
            throw UserError(QStringLiteral("This statement recipient authorization has already been revoked."));
        db.run(QStringLiteral("INSERT INTO statement_recipient_decisions(authority_id,status,evidence,decided_by,"
                              "decided_at) VALUES(?,'Revoked',?,?,?)"),
               {authority, trimmed, _store.actor(), utcNow()});
        _store._audit(practice, QStringLiteral("revoked"), QStringLiteral("statement-recipient"), authority);
    });
}

}  // namespace qb
