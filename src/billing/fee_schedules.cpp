// The practice's effective-dated tariffs, visit pricing from them, and authorised price overrides.
#include "billing/billing_store.h"
#include "store/money_text.h"
#include "store/permissions.h"
#include "store/text_length.h"

namespace qb {

namespace {

// In integers: half away from zero of (100 + percent) × amount ÷ 100, then the nearest multiple of the step,
// halves going up. A stored percent too large for that is refused, never wrapped.
std::int64_t tariffPrice(std::int64_t amountCents, std::int64_t percentAdjust, std::int64_t roundingCents) {
    // An amount of 9999 with 10 percent gives 110 × 9999 = 1099890, which becomes 10999 after the
    // division by 100. With a step of 500, (10999 + 250) / 500 is 22, so the price is 11000.
    const std::int64_t scaled = checkedProduct(checkedSum(100, percentAdjust), amountCents);
    // Integer division drops the fraction toward zero, so the 50 must carry the sign of the scaled
    // amount: 150 becomes 200 / 100 = 2, and -150 becomes -200 / 100 = -2. A step of 1 or less
    // skips the second rounding.
    std::int64_t price = checkedSum(scaled, scaled >= 0 ? 50 : -50) / 100;
    // The scaled price is at most a hundredth of 64 bits, so adding half of any step cannot pass them.
    if (roundingCents > 1) price = roundingCents * ((price + roundingCents / 2) / roundingCents);
    return price;
}

// selectFeeSchedule calls this just before it throws and opens no transaction of its own. Putting
// the two inside a transaction that rolls back on the throw would lose the review row.
void recordRateReview(Store& store, Id practice, const FeeScheduleQuery& query, const QString& reason) {
    store.database.run(QStringLiteral("INSERT INTO rate_reviews(practice,encounter_id,system,code,reason,created_at) "
                                      "VALUES(?,?,?,?,?,?)"),
                       {practice, query.encounter, query.system, query.code, reason, utcNow()});
}

}  // namespace

// The settings must be ensured before the select, which relies on the practice having a row. That
// step is why a plain read runs inside a transaction.
std::int64_t BillingStore::defaultFeeForBilling(Id practice) {
    return _store.transaction([&] {
        _store.requirePermission(permission::finance, practice);
        _ensureFinanceSettings(practice);
        return _store.database
            .scalar(QStringLiteral("SELECT default_fee_cents FROM practice_finance_settings WHERE practice=?"),
                    {practice})
            .integer();
    });
}

// Finds the one tariff that applies on the service day and returns its adjusted price. Four of the
// five qualifiers must be empty, so the score is 1 for a tariff naming this practitioner and 0 for
// a general one, and the practitioner's own tariff wins.
FeeScheduleSelection BillingStore::selectFeeSchedule(Id practice, const FeeScheduleQuery& query) {
    _store.requirePermission(permission::finance, practice);
    // The query compares days as text, which matches calendar order only for well-formed dates, so
    // a bad day must be stopped here. Both ends of a tariff's period are included.
    if (!validDate(query.serviceDay)) throw UserError(QStringLiteral("Enter a valid service date."));
    // Qualifiers the visit does not carry rule a tariff out; each one a tariff names makes it more specific.
    const Rows candidates = _store.database.rows(
        QStringLiteral("SELECT id,system,code,description,amount_cents,valid_from,percent_adjust,rounding_cents,"
                       "(discipline<>'')+(practitioner<>'')+(payer<>'')+(plan<>'')+(modifier<>'') AS score "
                       "FROM tariffs WHERE practice=?1 AND system=?2 AND code=?3 AND valid_from<=?4 AND "
                       "(valid_to IS NULL OR valid_to>=?4) AND discipline='' AND payer='' AND plan='' AND modifier='' "
                       "AND (practitioner='' OR practitioner=?5) ORDER BY score DESC"),
        {practice, query.system.trimmed(), query.code.trimmed(), query.serviceDay, query.practitioner});
    if (candidates.empty()) {
        recordRateReview(_store, practice, query, QStringLiteral("Missing rate for the selected schedule."));
        throw UserError(QStringLiteral("No matching rate. Review is required before pricing this visit."));
    }
    // The rows are sorted by score, so comparing the first two is enough: scores of 1 and 0 give a
    // clear choice, while 1 and 1 or 0 and 0 are a tie that is sent to review instead of picking
    // one.
    if (candidates.size() > 1 &&
        candidates[0].integer(QStringLiteral("score")) == candidates[1].integer(QStringLiteral("score"))) {
        recordRateReview(_store, practice, query, QStringLiteral("Ambiguous rates for the selected schedule."));
        throw UserError(QStringLiteral("More than one rate matches. Review is required before pricing."));
    }
    const Row& chosen = candidates.front();
    // The amount returned is the adjusted and rounded price, not the stored one. The rule text
    // records which tariff and start day it came from.
    return {.tariffId = chosen.integer(QStringLiteral("id")),
            .description = chosen.text(QStringLiteral("description")),
            .amountCents = tariffPrice(chosen.integer(QStringLiteral("amount_cents")),
                                       chosen.integer(QStringLiteral("percent_adjust")),
                                       chosen.integer(QStringLiteral("rounding_cents"))),
            .rule = chosen.text(QStringLiteral("system")) + QStringLiteral(":") + chosen.text(QStringLiteral("code")) +
                    QStringLiteral(" · ") + chosen.text(QStringLiteral("valid_from"))};
}

// Adds a row to price_overrides and leaves the tariff alone. The returned id is that of the
// override, while the audit entry names the encounter.
Id BillingStore::overrideVisitPrice(Id encounter, std::int64_t originalCents, std::int64_t overrideCents,
                                    const QString& reason) {
    return _store.transaction([&] {
        // The practice is taken from the encounter, so it must be found before the permission can
        // be checked.
        const auto practice =
            _store.database.scalar(QStringLiteral("SELECT practice FROM encounters WHERE id=?"), {encounter});
        if (practice.isNull()) throw UserError(QStringLiteral("Consultation was not found."));
        _store.requirePermission(permission::finance, practice.integer());
        // This narrows the finance permission to two roles, but only once accounts exist; before
        // that the permission check stands alone.
        if (_store.accountsExist() && _store.role() != QString(role::administrator) &&
            _store.role() != QString(role::billing))
            throw UserError(QStringLiteral("Only authorised billing users can override a selected rate."));
        const QString trimmedReason = reason.trimmed();
        // An override to 0 is allowed, so a visit can be made free of charge; a negative amount is
        // not.
        if (trimmedReason.isEmpty() || overrideCents < 0)
            throw UserError(QStringLiteral("Enter an override amount and reason."));
        _store.database.run(QStringLiteral("INSERT INTO price_overrides(encounter_id,original_cents,override_cents,"
                                           "reason,authorised_by,authorised_at) VALUES(?,?,?,?,?,?)"),
                            {encounter, originalCents, overrideCents, trimmedReason, _store.actor(), utcNow()});
        const Id id = _store.database.lastInsertRowId();
        _store._audit(practice.integer(), QStringLiteral("overrode"), QStringLiteral("visit-price"), encounter);
        return id;
    });
}

// Only inserts and never changes an existing tariff, so a new price needs a period that does not
// touch the old one.
Id BillingStore::saveTariff(Id practice, const TariffDetails& tariff) {
    return _store.transaction([&] {
        _store.requirePermission(permission::finance, practice);
        const QString system = tariff.system.trimmed();
        const QString code = tariff.code.trimmed();
        const QString description = tariff.description.trimmed();
        // These values are bound by position, so their order must match the qualifier columns in
        // both statements below.
        const Params qualifiers = {tariff.discipline.trimmed(), tariff.practitioner.trimmed(), tariff.payer.trimmed(),
                                   tariff.plan.trimmed(), tariff.modifier.trimmed()};
        // The end day is compared as text after both dates pass validDate. A period of a single
        // day, with equal start and end, is allowed.
        if (system.isEmpty() || code.isEmpty() || !lengthWithin(description, 1, 200) || tariff.amountCents < 0 ||
            tariff.amountCents > 1'000'000'000 || !validDate(tariff.validFrom) ||
            (tariff.validTo && (!validDate(*tariff.validTo) || *tariff.validTo < tariff.validFrom)))
            throw UserError(QStringLiteral("Check the tariff code, amount and effective dates."));
        // Case is ignored for this test only; the system is stored with the casing it was given.
        const QString upperSystem = system.toUpper();
        if (upperSystem == QLatin1String("ICD10") || upperSystem == QLatin1String("NAPPI"))
            throw UserError(QStringLiteral("Tariff items stay separate from ICD-10 diagnoses and NAPPI products."));

        Params key = {practice, system, code};
        key.insert(key.end(), qualifiers.begin(), qualifiers.end());
        // An open-ended period runs to the last day there is.
        const QString lastDay = QStringLiteral("9999-12-31");
        // Two periods overlap when each starts no later than the other ends. Against a stored
        // period of days 1 to 10, a new one from day 10 is refused because 10 >= 10, and one from
        // day 11 is accepted.
        Params overlap = key;
        overlap.insert(overlap.end(), {tariff.validTo.value_or(lastDay), lastDay, tariff.validFrom});
        if (_store.database.one(QStringLiteral("SELECT 1 FROM tariffs WHERE practice=?1 AND system=?2 AND code=?3 AND "
                                               "discipline=?4 AND practitioner=?5 AND payer=?6 AND plan=?7 AND "
                                               "modifier=?8 AND valid_from<=?9 AND coalesce(valid_to,?10)>=?11"),
                                overlap))
            throw UserError(QStringLiteral("Tariff periods for this code cannot overlap."));

        Params row = key;
        row.insert(row.end(), {description, tariff.amountCents, tariff.validFrom, tariff.validTo});
        // The fixed 0 percent and step of 1 make tariffPrice return the entered amount unchanged.
        _store.database.run(
            QStringLiteral("INSERT INTO tariffs(practice,system,code,discipline,practitioner,payer,plan,"
                           "modifier,description,amount_cents,valid_from,valid_to,percent_adjust,"
                           "rounding_cents) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,0,1)"),
            row);
        const Id id = _store.database.lastInsertRowId();
        _store._audit(practice, QStringLiteral("saved"), QStringLiteral("tariff"), id);
        return id;
    });
}

}  // namespace qb
