/*
 * Schedules dated follow-ups on a claim and reads them back with the names of the people involved.
 * The list of possible owners and the check on a chosen owner use the same kOwners query, so an
 * owner who could not be listed is refused. Both reads check the claims permission on the practice
 * concerned before they return rows.
 */
#include "claims/claim_followups.h"

#include "claims/claim_rules.h"
#include "store/permissions.h"
#include "store/text_length.h"

namespace qb {

namespace {

// Ends inside its WHERE clause so that callers can append an ordering or a further condition. ?1
// is the practice, and an appended condition numbers its parameters from ?2.
const QString kOwners = QStringLiteral(
    "SELECT u.id, u.username, u.role FROM user_accounts u JOIN user_practices p ON p.user_id=u.id "
    "WHERE p.practice_id=?1 AND u.active=1");

}  // namespace

Rows ClaimFollowups::claimOwners(Id practice) {
    _store.requirePermission(permission::claims, practice);
    return _store.database.rows(kOwners + QStringLiteral(" ORDER BY u.username COLLATE NOCASE, u.id"), {practice});
}

Id ClaimFollowups::recordClaimFollowup(Id claim, Id owner, const QString& dueOn, const QString& reason,
                                       const QString& evidence) {
    // The practice comes from the claim's own row, not from the caller, so the owner is checked
    // against the practice the claim belongs to.
    return _claimGated(
        _store, QStringLiteral("SELECT practice FROM claims WHERE id=?"), claim, QStringLiteral("Claim was not found."),
        [&](const Row& found) -> Id {
            Database& db = _store.database;
            const Id practice = found.integer(QStringLiteral("practice"));
            const QString why = reason.trimmed(), proof = evidence.trimmed();
            const bool ownerOfPractice =
                db.one(kOwners + QStringLiteral(" AND u.id=?2"), {practice, owner}).has_value();
            // Lengths are measured after trimming, so a reason of blanks is refused, while
            // evidence may be empty.
            if (!ownerOfPractice || !validDate(dueOn) || !lengthWithin(why, 1, 500) || !lengthWithin(proof, 0, 500))
                throw UserError(QStringLiteral(
                    "Choose an active practice claim owner and enter a valid follow-up date and reason."));
            db.run(QStringLiteral("INSERT INTO claim_followups(practice,claim_id,owner_id,due_on,reason,evidence,"
                                  "created_by,created_at) VALUES(?,?,?,?,?,?,?,?)"),
                   {practice, claim, owner, dueOn, why, proof, _store.userId(), utcNow()});
            // Read before the audit call, since a later insert on the same connection would
            // replace this id.
            const Id followup = db.lastInsertRowId();
            _store._audit(practice, QStringLiteral("follow-up-scheduled"), QStringLiteral("claim"), claim);
            return followup;
        });
}

Rows ClaimFollowups::claimFollowups(Id claim) {
    const auto practice = _store.database.scalar(QStringLiteral("SELECT practice FROM claims WHERE id=?"), {claim});
    // An unknown claim has no practice to check a permission against, so it gives an empty list
    // rather than an error.
    if (practice.isNull()) return {};
    _store.requirePermission(permission::claims, practice.integer());
    // The LEFT JOIN keeps a follow-up whose creator has no matching account, with a null name.
    return _store.database.rows(
        QStringLiteral("SELECT f.*, o.username AS owner, c.username AS created_by_name FROM claim_followups f "
                       "JOIN user_accounts o ON o.id=f.owner_id LEFT JOIN user_accounts c ON c.id=f.created_by "
                       "WHERE f.claim_id=? ORDER BY f.due_on DESC, f.id DESC"),
        {claim});
}

}  // namespace qb
