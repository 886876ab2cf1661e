/*
 * Keeps a patient's scheme cover and the records that hang on it: checks, authorisations and
 * estimates. Memberships come first, since the other three record methods look up the cover on a
 * service day through _coverOnServiceDay and store that membership's id, refusing the record when
 * there is none. Each write trims and checks its input, inserts, and adds an audit entry; the
 * listings join back to the membership for scheme and plan. Authorisations are the one record here
 * whose row changes later, through decideAuthorisation, which also releases what was reserved
 * against them.
 */
#include "claims/coverage_store.h"

#include "claims/claim_rules.h"
#include "store/memberships.h"
#include "store/permissions.h"

namespace qb {

// ----- memberships -----

Id CoverageStore::addMembership(Id practice, Id file, const MembershipDetails& d) {
    // The overlap test counts both end days as covered and treats a missing end, new or stored, as
    // kOpenEnd. With a stored period from 2024-01-01 to 2024-06-30, a new one from 2024-06-30 is
    // refused and one from 2024-07-01 is accepted. The plan is not part of the test, so changing
    // plan under the same scheme, member number and dependant code means the old period has to end
    // before the new one starts.
    return _gated(_store, permission::coverageWrite, practice, [&] {
        const QString scheme = d.scheme.trimmed(), plan = d.plan.trimmed(), member = d.memberNumber.trimmed(),
                      dependant = d.dependantCode.trimmed(), reference = d.verificationReference.trimmed(),
                      source = d.verificationSource.trimmed();
        // validDate has to pass before the dates are compared, because text order matches calendar
        // order only for YYYY-MM-DD. A period of a single day, with equal start and end, is
        // accepted.
        if (!lengthWithin(scheme, 1, 100) || !lengthWithin(plan, 1, 100) || !lengthWithin(member, 1, 64) ||
            !lengthWithin(dependant, 1, 16) || !lengthWithin(reference, 1, 120) || !lengthWithin(source, 1, 120) ||
            !validDate(d.validFrom) || (d.validTo && (!validDate(*d.validTo) || *d.validTo < d.validFrom)))
            throw UserError(QStringLiteral("Check scheme, plan, member number, dependant code and coverage dates."));
        _store._requirePatient(practice, file);
        // One scheme, member number and dependant code never covers a patient twice on one day.
        if (_store.database.one(
                QStringLiteral("SELECT 1 FROM memberships WHERE practice=?1 AND file=?2 AND lower(scheme)=lower(?3) "
                               "AND member_number=?4 AND dependant_code=?5 AND valid_from<=?7 "
                               "AND COALESCE(valid_to,?8)>=?6"),
                {practice, file, scheme, member, dependant, d.validFrom, d.validTo.value_or(kOpenEnd), kOpenEnd}))
            throw UserError(QStringLiteral("Coverage periods for this patient cannot overlap."));
        // The insert takes validTo as given, so an open period keeps no end date; kOpenEnd stands
        // in for it only in comparisons.
        _store.database.run(
            QStringLiteral("INSERT INTO memberships(practice,file,scheme,plan,member_number,dependant_code,valid_from,"
                           "valid_to,verification_reference,verification_source,verified_at) "
                           "VALUES(?,?,?,?,?,?,?,?,?,?,?)"),
            {practice, file, scheme, plan, member, dependant, d.validFrom, d.validTo, reference, source, utcNow()});
        const Id id = _store.database.lastInsertRowId();
        _store._audit(practice, QStringLiteral("updated"), QStringLiteral("coverage"), id);
        return id;
    });
}

Rows CoverageStore::memberships(Id practice, Id file) {
    _store.requirePermission(permission::coverageRead, practice);
    return _store.database.rows(QStringLiteral("SELECT * FROM memberships WHERE practice=? AND file=? "
                                               "ORDER BY valid_from DESC, id DESC"),
                                {practice, file});
}

std::optional<Row> CoverageStore::coverageAt(Id practice, Id file, const QString& day) {
    _store.requirePermission(permission::coverageRead, practice);
    // coveringMembership picks the membership and yields only its id, so the full row is read in a
    // second step. A day without cover is an ordinary result here, not an error.
    const auto membership = coveringMembership(_store.database, practice, file, day);
    if (!membership) return std::nullopt;
    return _store.database.one(QStringLiteral("SELECT * FROM memberships WHERE id=?"), {*membership});
}

// Goes through coverageAt, which asks for coverageRead, so the record methods that call this need
// that permission besides the coverageWrite they are gated on.
std::optional<Row> CoverageStore::_coverOnServiceDay(Id practice, Id file, const QString& day) {
    // A day not written exactly as YYYY-MM-DD would be stored yet never meet the same day written properly.
    if (!validDate(day)) return std::nullopt;
    return coverageAt(practice, file, day);
}

// ----- manual membership checks -----

QString CoverageStore::recordMembershipCheck(Id practice, Id file, const MembershipCheckDetails& d) {
    return _gated(_store, permission::coverageWrite, practice, [&] {
        const QString scheme = d.scheme.trimmed(), plan = d.plan.trimmed(), member = d.memberNumber.trimmed(),
                      dependant = d.dependantCode.trimmed(), source = d.source.trimmed(),
                      reference = d.reference.trimmed(), evidence = d.evidence.trimmed();
        const auto cover = _coverOnServiceDay(practice, file, d.serviceDay);
        // cover is tested here, ahead of the comparison below that dereferences it. A bad service
        // day and a day without cover both end in this one message.
        if (!cover || !lengthWithin(scheme, 1, 100) || !lengthWithin(plan, 1, 100) || !lengthWithin(member, 1, 64) ||
            !lengthWithin(dependant, 1, 16) || !lengthWithin(source, 1, 120) || !lengthWithin(reference, 1, 120) ||
            !lengthWithin(evidence, 1, 1000))
            throw UserError(
                QStringLiteral("Enter the service date, returned scheme/member details, source, reference "
                               "and evidence for a manual membership check."));
        // Names compare without regard to case; numbers and codes exactly, leading zeros and case included.
        const bool matched = foldedAZ(scheme) == foldedAZ(cover->text(QStringLiteral("scheme")).trimmed()) &&
                             foldedAZ(plan) == foldedAZ(cover->text(QStringLiteral("plan")).trimmed()) &&
                             member == cover->text(QStringLiteral("member_number")) &&
                             dependant == cover->text(QStringLiteral("dependant_code"));
        // A mismatch is a result to keep, not an error: the row is written either way and the
        // status goes back to the caller. For stored member number 00123, an answer of 123 gives
        // "Mismatch" even when scheme, plan and dependant code agree.
        const QString status = matched ? QStringLiteral("Matched") : QStringLiteral("Mismatch");
        _store.database.run(
            QStringLiteral("INSERT INTO membership_checks(practice,file,membership_id,service_day,response_scheme,"
                           "response_plan,response_member_number,response_dependant_code,source,reference,evidence,"
                           "status,checked_at,checked_by) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {practice, file, cover->integer(QStringLiteral("id")), d.serviceDay, scheme, plan, member, dependant,
             source, reference, evidence, status, utcNow(), _store.actor()});
        // The row id is evaluated as an argument, before _audit runs, so it is still that of the
        // check just inserted.
        _store._audit(practice, matched ? QStringLiteral("membership-matched") : QStringLiteral("membership-mismatch"),
                      QStringLiteral("membership-check"), _store.database.lastInsertRowId());
        return status;
    });
}

Rows CoverageStore::membershipChecks(Id practice, Id file) {
    _store.requirePermission(permission::coverageRead, practice);
    // c.* carries the scheme's answer in the response_ columns, and the joined columns carry the
    // membership's own values, so each row shows both sides of the comparison.
    return _store.database.rows(
        QStringLiteral("SELECT c.*, m.scheme, m.plan, m.member_number, m.dependant_code FROM membership_checks c "
                       "JOIN memberships m ON m.id=c.membership_id WHERE c.practice=? AND c.file=? "
                       "ORDER BY c.service_day DESC, c.id DESC"),
        {practice, file});
}

// ----- service authorisations -----

Rows CoverageStore::serviceAuthorisations(Id practice, Id file) {
    // The state test belongs in the ON clause: in WHERE it would drop authorisations that have no
    // open reservation, which now come back with zero totals. Reservations of 2 units and 1 unit
    // in state Reserved plus 4 units Released give reserved_units 3. The approved limits stay as
    // recorded beside these totals; nothing is subtracted here.
    _store.requirePermission(permission::coverageRead, practice);
    // Released reservations count for nothing.
    return _store.database.rows(
        QStringLiteral("SELECT a.*, m.scheme, m.plan, COALESCE(SUM(r.units),0) AS reserved_units, "
                       "COALESCE(SUM(r.amount_cents),0) AS reserved_cents FROM service_authorisations a "
                       "JOIN memberships m ON m.id=a.membership_id LEFT JOIN authorisation_reservations r "
                       "ON r.authorisation_id=a.id AND r.state='Reserved' WHERE a.practice=? AND a.file=? "
                       "GROUP BY a.id ORDER BY a.valid_from DESC, a.id DESC"),
        {practice, file});
}

Id CoverageStore::recordServiceAuthorisation(Id practice, Id file, const AuthorisationDetails& d) {
    return _gated(_store, permission::coverageWrite, practice, [&] {
        const QString reference = d.reference.trimmed(), system = d.system.trimmed(), code = d.code.trimmed(),
                      provider = d.providerRegistration.trimmed(), source = d.source.trimmed(),
                      evidence = d.evidence.trimmed();
        const auto cover = _coverOnServiceDay(practice, file, d.serviceDay);
        // The service day must lie within the validity period, both ends included: for 2024-03-01
        // to 2024-03-31, the 31st passes and 2024-04-01 is refused. Approved cents may be zero but
        // units must be at least one. The provider is left unchecked because an empty one is
        // meaningful.
        if (!cover || !lengthWithin(reference, 1, 120) || system.isEmpty() || code.isEmpty() || d.approvedCents < 0 ||
            d.approvedUnits < 1 || !validDate(d.validFrom) || !validDate(d.validTo) || d.validTo < d.validFrom ||
            d.serviceDay < d.validFrom || d.serviceDay > d.validTo || !lengthWithin(source, 1, 120) ||
            !lengthWithin(evidence, 1, 500))
            throw UserError(
                QStringLiteral("Enter a valid service date, authorisation reference, code, approved "
                               "limits, validity and evidence."));
        // The status column is not written here, yet decideAuthorisation accepts only rows that
        // read "Active", so a new row depends on the schema to supply that value.
        _store.database.run(
            QStringLiteral("INSERT INTO service_authorisations(practice,file,membership_id,reference,system,code,"
                           "provider_registration,approved_cents,approved_units,valid_from,valid_to,source,evidence,"
                           "recorded_at) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {practice, file, cover->integer(QStringLiteral("id")), reference, system, code, provider, d.approvedCents,
             d.approvedUnits, d.validFrom, d.validTo, source, evidence, utcNow()});
        const Id id = _store.database.lastInsertRowId();
        _store._audit(practice, QStringLiteral("authorised"), QStringLiteral("service-authorisation"), id);
        return id;
    });
}

void CoverageStore::decideAuthorisation(Id authorisation, const QString& status, const QString& evidence) {
    // Opens the transaction directly instead of using _gated, because the caller passes no
    // practice: it is read from the authorisation first, and only then can the permission be
    // checked against it.
    _store.transaction([&] {
        const auto current = _store.database.one(
            QStringLiteral("SELECT practice, status FROM service_authorisations WHERE id=?"), {authorisation});
        if (!current) throw UserError(QStringLiteral("Authorisation not found."));
        const Id practice = current->integer(QStringLiteral("practice"));
        _store.requirePermission(permission::coverageWrite, practice);
        const QString text = evidence.trimmed();
        // Builds the error without throwing it, so the input check and the failed update below
        // report the same message.
        const auto refuse = [] {
            return UserError(QStringLiteral("Record a confirmed cancellation or reversal with evidence."));
        };
        if ((status != QLatin1String("Cancelled") && status != QLatin1String("Reversed")) ||
            !lengthWithin(text, 1, 500) || current->text(QStringLiteral("status")) != QLatin1String("Active"))
            throw refuse();
        // The decision and every release it makes carry one instant.
        const QString now = utcNow();
        _store.database.run(QStringLiteral("INSERT INTO authorisation_decisions(authorisation_id,status,evidence,"
                                           "decided_at,decided_by) VALUES(?,?,?,?,?)"),
                            {authorisation, status, text, now, _store.actor()});
        // Repeats the status test in the update itself and expects exactly one changed row. Any
        // other count throws, which must also undo the decision inserted just above; that is why
        // both belong to one transaction.
        if (_store.database.run(QStringLiteral("UPDATE service_authorisations SET status=? "
                                               "WHERE id=? AND status='Active'"),
                                {status, authorisation}) != 1)
            throw refuse();
        // Only rows still in state Reserved are touched, so reservations released earlier keep
        // their own time and reason.
        _store.database.run(QStringLiteral("UPDATE authorisation_reservations SET state='Released', released_at=?, "
                                           "release_reason=? WHERE authorisation_id=? AND state='Reserved'"),
                            {now, status, authorisation});
        _store._audit(practice, foldedAZ(status), QStringLiteral("service-authorisation"), authorisation);
    });
}

// ----- benefit estimates -----

Rows CoverageStore::benefitEstimates(Id practice, Id file) {
    _store.requirePermission(permission::coverageRead, practice);
    return _store.database.rows(
        QStringLiteral("SELECT e.*, m.scheme, m.plan FROM benefit_estimates e "
                       "JOIN memberships m ON m.id=e.membership_id "
                       "WHERE e.practice=? AND e.file=? ORDER BY e.service_day DESC, e.id DESC"),
        {practice, file});
}

Id CoverageStore::recordBenefitEstimate(Id practice, Id file, const BenefitEstimateDetails& d) {
    return _gated(_store, permission::coverageWrite, practice, [&] {
        const QString system = d.system.trimmed(), code = d.code.trimmed(), source = d.source.trimmed(),
                      evidence = d.evidence.trimmed();
        const auto cover = _coverOnServiceDay(practice, file, d.serviceDay);
        // An estimate of zero cents is accepted, while units start at one. An expiry is optional
        // but may not precede the service day: for a service on 2024-05-10, an expiry on that same
        // day passes and 2024-05-09 is refused.
        if (!cover || system.isEmpty() || code.isEmpty() || d.estimatedCents < 0 || d.units < 1 ||
            !lengthWithin(source, 1, 120) || !lengthWithin(evidence, 1, 500) ||
            (d.expiresOn && (!validDate(*d.expiresOn) || *d.expiresOn < d.serviceDay)))
            throw UserError(
                QStringLiteral("Enter a valid service date, covered service, estimate, source, evidence "
                               "and expiry."));
        // Storing the membership in force on the service day ties the estimate to the plan of that
        // day, even if the patient has since moved to another one.
        _store.database.run(
            QStringLiteral("INSERT INTO benefit_estimates(practice,file,membership_id,service_day,system,code,"
                           "estimated_cents,units,source,evidence,checked_at,expires_on) "
                           "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"),
            {practice, file, cover->integer(QStringLiteral("id")), d.serviceDay, system, code, d.estimatedCents,
             d.units, source, evidence, utcNow(), d.expiresOn});
        const Id id = _store.database.lastInsertRowId();
        _store._audit(practice, QStringLiteral("estimated"), QStringLiteral("benefit-estimate"), id);
        return id;
    });
}

}  // namespace qb
