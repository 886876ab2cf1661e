/*
 * Records codes that a membership does not cover, lists them per patient and appends withdrawals.
 * Both writes run inside _gated with coverageWrite for the practice, check their input before
 * inserting and end with an audit entry; the listing asks for coverageRead. Exclusions and
 * decisions sit in separate tables: a withdrawal inserts a decision and leaves the exclusion row
 * alone, and the listing derives the status from whether such a decision exists.
 */
#include "claims/coverage_exclusion_store.h"

#include "claims/claim_rules.h"
#include "store/permissions.h"

namespace qb {

// EXISTS instead of a join on the decisions keeps one row per exclusion, however many decisions it
// has.
Rows CoverageExclusionStore::coverageExclusions(Id practice, Id file) {
    _store.requirePermission(permission::coverageRead, practice);
    return _store.database.rows(
        QStringLiteral("SELECT x.*, m.scheme, m.plan, CASE WHEN EXISTS(SELECT 1 FROM coverage_exclusion_decisions d "
                       "WHERE d.exclusion_id=x.id AND d.status='Withdrawn') THEN 'Withdrawn' ELSE 'Active' END "
                       "AS status FROM coverage_exclusions x JOIN memberships m ON m.id=x.membership_id "
                       "WHERE x.practice=? AND x.file=? ORDER BY x.valid_from DESC, x.id DESC"),
        {practice, file});
}

Id CoverageExclusionStore::addCoverageExclusion(Id practice, Id file, const CoverageExclusionDetails& d) {
    return _gated(_store, permission::coverageWrite, practice, [&] {
        // Matching practice and file as well as the id keeps an exclusion from being tied to
        // another patient's membership.
        const auto membership = _store.database.one(
            QStringLiteral("SELECT valid_from, valid_to FROM memberships WHERE id=? AND practice=? AND file=?"),
            {d.membershipId, practice, file});
        const QString system = d.system.trimmed(), code = d.code.trimmed(), description = d.description.trimmed(),
                      source = d.source.trimmed(), reference = d.reference.trimmed(), evidence = d.evidence.trimmed();
        const auto memberEnd = membership ? membership->optText(QStringLiteral("valid_to")) : std::nullopt;
        // The order of the tests matters: membership comes first because later terms dereference
        // it, and validDate runs before dates are compared as text, which gives calendar order
        // only for YYYY-MM-DD. With a membership from 2024-01-01 to 2024-12-31, an exclusion
        // starting 2023-12-31 is refused, and so is one ending 2025-01-31. The two ends are
        // compared only when both are set.
        if (!membership || system.isEmpty() || code.isEmpty() || !lengthWithin(description, 1, 240) ||
            !lengthWithin(source, 1, 120) || !lengthWithin(reference, 1, 120) || !lengthWithin(evidence, 1, 1000) ||
            !validDate(d.validFrom) || (d.validTo && (!validDate(*d.validTo) || *d.validTo < d.validFrom)) ||
            d.validFrom < membership->text(QStringLiteral("valid_from")) ||
            (d.validTo && memberEnd && *d.validTo > *memberEnd))
            throw UserError(QStringLiteral("Check the membership, exclusion code, dates, source and evidence."));
        _store.database.run(
            QStringLiteral("INSERT INTO coverage_exclusions(practice,file,membership_id,system,code,description,"
                           "valid_from,valid_to,source,reference,evidence,recorded_by,recorded_at) "
                           "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {practice, file, d.membershipId, system, code, description, d.validFrom, d.validTo, source, reference,
             evidence, _store.actor(), utcNow()});
        // Read straight after the insert, because a later insert on the connection would replace
        // the value.
        const Id id = _store.database.lastInsertRowId();
        _store._audit(practice, QStringLiteral("recorded"), QStringLiteral("coverage-exclusion"), id);
        return id;
    });
}

void CoverageExclusionStore::withdrawCoverageExclusion(Id practice, Id exclusion, const QString& evidence) {
    _gated(_store, permission::coverageWrite, practice, [&] {
        const QString proof = evidence.trimmed();
        // An id that belongs to another practice gets the same answer as one that does not exist.
        if (!_store.database.one(QStringLiteral("SELECT 1 FROM coverage_exclusions WHERE id=? AND practice=?"),
                                 {exclusion, practice}) ||
            !lengthWithin(proof, 1, 1000))
            throw UserError(QStringLiteral("Select an exclusion and enter withdrawal evidence."));
        // Refusing a second withdrawal leaves the evidence, user and time of the first one
        // standing.
        if (_store.database.one(QStringLiteral("SELECT 1 FROM coverage_exclusion_decisions WHERE exclusion_id=? "
                                               "AND status='Withdrawn'"),
                                {exclusion}))
            throw UserError(QStringLiteral("This exclusion has already been withdrawn."));
        _store.database.run(QStringLiteral("INSERT INTO coverage_exclusion_decisions(exclusion_id,status,evidence,"
                                           "decided_by,decided_at) VALUES(?,'Withdrawn',?,?,?)"),
                            {exclusion, proof, _store.actor(), utcNow()});
        _store._audit(practice, QStringLiteral("withdrawn"), QStringLiteral("coverage-exclusion"), exclusion);
    });
}

}  // namespace qb
