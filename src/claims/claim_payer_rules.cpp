/*
 * Keeps the dated rules that say when a scheme plan's code needs a referral, an authorisation or
 * both. Adding a rule checks the fields, then looks for an overlapping period, then inserts and
 * audits, all inside one gated transaction, so a refusal at any step leaves no row behind.
 * ClaimsStore::validateClaim reads the same table and folds case the same way, so a change to how
 * the names are compared must be made in both places.
 */
#include "claims/claim_rules.h"
#include "claims/claims_store.h"
#include "store/permissions.h"

namespace qb {

Id ClaimsStore::addClaimPayerRule(const ClaimPayerRuleDetails& d) {
    return _gated(_store, permission::claims, d.practice, [&] {
        const QString scheme = d.scheme.trimmed(), plan = d.plan.trimmed(), system = d.system.trimmed(),
                      code = d.code.trimmed(), source = d.source.trimmed(), reference = d.reference.trimmed(),
                      evidence = d.evidence.trimmed();
        // Days are YYYY-MM-DD text, so comparing them as strings orders them by date. A rule for a
        // single day, with both ends equal, passes.
        if (!lengthWithin(scheme, 1, 100) || !lengthWithin(plan, 1, 100) || !lengthWithin(system, 1, 40) ||
            !lengthWithin(code, 1, 80) || !validDate(d.validFrom) ||
            (d.validTo && (!validDate(*d.validTo) || *d.validTo < d.validFrom)) || !(d.referral || d.authorisation) ||
            !lengthWithin(source, 1, 120) || !lengthWithin(reference, 1, 120) || !lengthWithin(evidence, 1, 1000))
            throw UserError(
                QStringLiteral("Enter a payer, code, effective dates, at least one requirement, source, reference "
                               "and evidence."));
        // On any day at most one rule is in effect for a plan's code; both ends count.
        if (_store.database.one(
                QStringLiteral("SELECT 1 FROM claim_payer_rules WHERE practice=?1 AND lower(scheme)=lower(?2) "
                               "AND lower(plan)=lower(?3) AND lower(system)=lower(?4) AND lower(code)=lower(?5) "
                               "AND valid_from<=?7 AND COALESCE(valid_to,?8)>=?6"),
                {d.practice, scheme, plan, system, code, d.validFrom, d.validTo.value_or(kOpenEnd), kOpenEnd}))
            throw UserError(QStringLiteral("This payer rule overlaps an existing effective period."));
        // With a stored rule from 2024-01-01 to 2024-06-30, a new one from 2024-06-30 was refused
        // above, while one from 2024-07-01 gets here. An open end is stored as NULL, not as
        // kOpenEnd, and readers test for that NULL.
        _store.database.run(
            QStringLiteral("INSERT INTO claim_payer_rules(practice,scheme,plan,system,code,valid_from,valid_to,"
                           "require_referral,require_authorisation,source,reference,evidence,recorded_by,recorded_at) "
                           "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {d.practice, scheme, plan, system, code, d.validFrom, d.validTo, d.referral, d.authorisation, source,
             reference, evidence, _store.actor(), utcNow()});
        // Read before the audit call, since another insert on this connection would replace the
        // value.
        const Id id = _store.database.lastInsertRowId();
        _store._audit(d.practice, QStringLiteral("configured"), QStringLiteral("claim-payer-rule"), id);
        return id;
    });
}

Rows ClaimsStore::claimPayerRules(Id practice) {
    _store.requirePermission(permission::claims, practice);
    return _store.database.rows(QStringLiteral("SELECT * FROM claim_payer_rules WHERE practice=? "
                                               "ORDER BY scheme, plan, system, code, valid_from DESC"),
                                {practice});
}

}  // namespace qb
