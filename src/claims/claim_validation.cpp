/*
 * Checks whether an issued invoice and its proposed codes can become a claim, and returns the
 * problems found instead of stopping at the first. Checks on the whole invoice come first: cover,
 * patient identity, practitioner registration and line count. Each code is then tested against the
 * catalogue, the cover's exclusions and the payer rule, whose requirements lead to the referral
 * and authorisation look-ups. Nothing is written here. createClaim calls this inside its
 * transaction and goes on only when the list is empty, relying on that for the cover to exist and
 * for codes and lines to match in number.
 */
#include "billing/billing_store.h"
#include "claims/claim_lookups.h"
#include "claims/claim_rules.h"
#include "claims/claims_store.h"
#include "claims/coverage_store.h"
#include "store/permissions.h"

namespace qb {

namespace {

ClaimDataIssue issue(const char* field, const QString& message, std::optional<int> line = std::nullopt) {
    return {.field = QString::fromLatin1(field), .message = message, .line = line};
}

}  // namespace

std::vector<ClaimDataIssue> ClaimsStore::validateClaim(Id invoice, const std::vector<LineCode>& codes) {
    Database& db = _store.database;
    const auto found = issuedInvoice(db, invoice);
    // Returns at once because the practice, file and service day that the other checks need all
    // come from the invoice.
    if (!found) return {issue("invoice", QStringLiteral("Issue a valid invoice before creating a claim."))};
    const Row& inv = *found;
    const Id practice = inv.integer(QStringLiteral("practice")), file = inv.integer(QStringLiteral("file"));
    const QString day = inv.text(QStringLiteral("service_day"));
    _store.requirePermission(permission::claims, practice);

    std::vector<ClaimDataIssue> issues;
    const auto cover = CoverageStore(_store).coverageAt(practice, file, day);
    if (!cover)
        issues.push_back(issue("coverage", QStringLiteral("No verified scheme cover is valid on the service date.")));
    else if (cover->text(QStringLiteral("verification_reference")).trimmed().isEmpty())
        issues.push_back(issue("coverage.reference",
                               QStringLiteral("Enter the membership verification reference before claiming.")));
    // The newest check for this membership and service day decides, so a later matching check
    // clears an earlier mismatch. With no check recorded the value is null, which differs from
    // "Mismatch" and raises nothing.
    if (cover && db.scalar(QStringLiteral("SELECT status FROM membership_checks WHERE practice=? AND file=? AND "
                                          "membership_id=? AND service_day=? ORDER BY id DESC LIMIT 1"),
                           {practice, file, cover->integer(QStringLiteral("id")), day})
                         .optText() == QStringLiteral("Mismatch"))
        issues.push_back(issue("coverage.mismatch-review",
                               QStringLiteral("The latest manual scheme check does not match this patient’s stored "
                                              "membership. Review it and record a matching verification before "
                                              "claiming.")));
    if (db.scalar(QStringLiteral("SELECT provisional FROM patients WHERE practice=? AND file=?"), {practice, file})
            .optInteger() == 1)
        issues.push_back(issue("patient", QStringLiteral("Resolve the provisional patient identity before claiming.")));
    const QString registration = inv.text(QStringLiteral("practitioner_registration")).trimmed();
    // A missing registration is an issue only where the practice has an active practitioner.
    if (registration.isEmpty() &&
        db.one(QStringLiteral("SELECT 1 FROM practitioners WHERE practice=? AND active=1 LIMIT 1"), {practice}))
        issues.push_back(issue("provider", QStringLiteral("Practitioner registration is missing from the service "
                                                          "snapshot.")));
    const Rows lines = BillingStore(_store).invoiceLines(invoice);
    if (lines.empty())
        issues.push_back(issue("invoice-lines", QStringLiteral("Invoice has no billable service lines.")));
    // A wrong count does not stop the work: the loop below still checks the codes given, so one
    // call reports both kinds of problem.
    if (lines.size() != codes.size())
        issues.push_back(issue("line-codes", QStringLiteral("Assign exactly one medical code to every invoice line.")));

    // Prepared once for every code of the claim.
    CatalogueLookup catalogue(db);
    // An exclusion stops counting once it has a 'Withdrawn' decision. System and code ignore ASCII
    // case here and in the payer rule, although the catalogue look-up is exact.
    Statement exclusion = db.prepare(QStringLiteral(
        "SELECT 1 FROM coverage_exclusions x WHERE x.membership_id=?1 AND lower(x.system)=lower(?2) AND "
        "lower(x.code)=lower(?3) AND x.valid_from<=?4 AND (x.valid_to IS NULL OR x.valid_to>=?4) AND NOT EXISTS("
        "SELECT 1 FROM coverage_exclusion_decisions d WHERE d.exclusion_id=x.id AND d.status='Withdrawn') LIMIT 1"));
    // The day is compared with both ends of the period included, and a NULL end stays open. The
    // ordering picks the latest start if several rows match.
    Statement payerRule = db.prepare(QStringLiteral(
        "SELECT require_referral, require_authorisation FROM claim_payer_rules WHERE practice=?1 AND "
        "lower(scheme)=lower(?2) AND lower(plan)=lower(?3) AND lower(system)=lower(?4) AND lower(code)=lower(?5) "
        "AND valid_from<=?6 AND (valid_to IS NULL OR valid_to>=?6) ORDER BY valid_from DESC, id DESC LIMIT 1"));
    // A referral is matched to the patient, not to the code: one that is not cancelled and is
    // dated on or before the service day meets the requirement for every code of the claim.
    Statement referral =
        db.prepare(QStringLiteral("SELECT 1 FROM clinical_records WHERE practice=? AND file=? AND "
                                  "kind='Referral' AND status<>'Cancelled' AND occurred_on<=? LIMIT 1"));
    // The inner query takes the first seven parameters, in the order createClaim binds them. ?8
    // and ?9 add the units and cents that one authorisation must still have room for, so a change
    // to the inner parameters affects both callers.
    Statement authorisation = db.prepare(QStringLiteral("SELECT 1 FROM (") + authorisationRoomSql() +
                                         QStringLiteral(") WHERE room_units>=?8 AND room_cents>=?9 LIMIT 1"));
    const auto exists = [](Statement& statement, const Params& params) {
        return !statement.bind(params).all().empty();
    };

    for (std::size_t position = 0; position < codes.size(); ++position) {
        // Line numbers in issues count from 1.
        const int n = static_cast<int>(position) + 1;
        const QString system = codes[position].system.trimmed(), code = codes[position].code.trimmed();
        const QString named = system + QLatin1Char(':') + code;
        if (system.isEmpty() || code.isEmpty()) {
            issues.push_back(issue("code", QStringLiteral("Enter both code system and code."), n));
            continue;
        }
        // A code outside the catalogue gets this one issue, and its exclusion and payer rule are
        // not looked up.
        if (!catalogue.valid(system, code, day)) {
            issues.push_back(issue("code", QStringLiteral("Code %1 is not valid on %2.").arg(named, day), n));
            continue;
        }
        // Without cover there is no membership, scheme or plan to ask about, and the missing cover
        // is already reported. The catalogue test stands above this so that bad codes are still
        // found.
        if (!cover) continue;
        const Id membership = cover->integer(QStringLiteral("id"));
        if (exists(exclusion, {membership, system, code, day}))
            issues.push_back(
                issue("coverage.exclusion",
                      QStringLiteral("Code %1 is recorded as excluded for this cover on %2.").arg(named, day), n));
        const Rows rule = payerRule
                              .bind({practice, cover->text(QStringLiteral("scheme")),
                                     cover->text(QStringLiteral("plan")), system, code, day})
                              .all();
        // No rule for the code means the payer asks for nothing more.
        if (rule.empty()) continue;
        if (rule[0].integer(QStringLiteral("require_referral")) == 1 && !exists(referral, {practice, file, day}))
            issues.push_back(
                issue("referral", QStringLiteral("Payer requires a recorded referral for %1.").arg(named), n));
        if (rule[0].integer(QStringLiteral("require_authorisation")) == 1) {
            // A code without an invoice line asks for nothing, so any active authorisation meets it.
            const std::int64_t units = position < lines.size() ? lines[position].integer(QStringLiteral("units")) : 0;
            // Three units at 15000 cents ask for room of 3 units and 45000 cents in a single
            // authorisation. Each line is measured on its own here; createClaim looks for room
            // again as it reserves line by line.
            const std::int64_t cents =
                units * (position < lines.size() ? lines[position].integer(QStringLiteral("unit_cents")) : 0);
            if (!exists(authorisation, {practice, file, membership, system, code, day, registration, units, cents}))
                issues.push_back(issue(
                    "authorisation",
                    QStringLiteral("Payer requires a valid, matching service authorisation for %1.").arg(named), n));
        }
    }
    // createClaim returns an existing claim before it validates, so this issue is for callers that
    // validate on their own.
    if (db.one(QStringLiteral("SELECT 1 FROM claims WHERE invoice_id=?"), {invoice}))
        issues.push_back(issue("duplicate", QStringLiteral("This invoice already has a claim.")));
    return issues;
}

}  // namespace qb
