/*
 * Splits a claim's invoice balance into shares and records the two decisions that bear on it.
 * Assessments say how much of a decided line's unapproved amount the patient owes, and the summary
 * reads the newest one per line. Adjustments are limited by the under-review figure, which is
 * computed afresh from that summary just before the insert. Invoice totals and balances come from
 * BillingStore, while the other amounts are summed here from the claim's own tables and receipts.
 */
#include "claims/claim_money.h"

#include "billing/billing_store.h"
#include "claims/claim_rules.h"
#include "store/permissions.h"
#include "store/text_length.h"

#include <algorithm>

namespace qb {

namespace {

// Floored at nothing and capped far above any real amount.
std::int64_t bounded(std::int64_t cents) { return std::clamp<std::int64_t>(cents, 0, std::int64_t{1} << 60); }

// The largest single adjustment in cents, itself still accepted.
constexpr std::int64_t kLargestAdjustment = 1000000000;

}  // namespace

// The claim is read first because its row names the practice whose permission is needed and the
// invoice the money is counted on.
ClaimReceivableSummary ClaimMoney::claimReceivableSummary(Id claim) {
    Database& db = _store.database;
    const auto found = db.one(QStringLiteral("SELECT practice, invoice_id, state FROM claims WHERE id=?"), {claim});
    if (!found) throw UserError(QStringLiteral("Claim was not found."));
    _store.requirePermission(permission::claims, found->integer(QStringLiteral("practice")));
    const Id invoice = found->integer(QStringLiteral("invoice_id"));
    // Each query passed in wraps its SUM in COALESCE, so a claim without matching rows yields 0
    // instead of null.
    const auto sum = [&](const char* sql, const Params& params) {
        return db.scalar(QLatin1String(sql), params).integer();
    };
    const std::int64_t approved =
        sum("SELECT COALESCE(SUM(approved_cents),0) FROM claim_lines WHERE claim_id=?", {claim});
    const std::int64_t remitted =
        sum("SELECT COALESCE(SUM(rl.paid_cents),0) FROM remittance_lines rl JOIN remittance_imports ri ON "
            "ri.id=rl.import_id JOIN claim_lines cl ON cl.id=rl.claim_line_id WHERE ri.claim_id=?1 AND cl.claim_id=?1",
            {claim});
    // Assessments accumulate, so the highest id picks the one in force for each line. A line never
    // assessed drops out of the join and adds nothing to the patient's share.
    const std::int64_t assessed =
        sum("SELECT COALESCE(SUM(a.patient_due_cents),0) FROM claim_lines cl JOIN claim_line_assessments a ON "
            "a.id=(SELECT MAX(id) FROM claim_line_assessments WHERE claim_line_id=cl.id) WHERE cl.claim_id=?",
            {claim});
    const std::int64_t member =
        sum("SELECT COALESCE(SUM(amount_cents),0) FROM claim_member_followups WHERE claim_id=?", {claim});
    // Scheme money posted as a patient receipt carries the remittance's key and is no patient payment.
    const std::int64_t patientPaid =
        sum("SELECT COALESCE(SUM(ra.amount_cents),0) FROM receipt_allocations ra JOIN receipts r ON r.id=ra.receipt_id "
            "WHERE ra.invoice_id=? AND r.source='Patient' AND r.operation_key NOT LIKE 'payer-remittance:%' AND "
            "r.operation_key NOT LIKE 'era:%'",
            {invoice});
    // The state chooses what the scheme is expected to pay: nothing once reversed, the whole
    // charge while a first answer is awaited, otherwise the approved total. A resubmitted claim
    // with an earlier resolved submission therefore counts only its approved lines.
    const QString state = found->text(QStringLiteral("state"));
    BillingStore billing(_store);
    ClaimReceivableSummary s;
    s.chargedCents = billing.invoiceTotal(invoice);
    // A first submission awaiting its answer still expects the whole invoice.
    const bool firstAnswerAwaited =
        (state == QLatin1String("Submitted") || state == QLatin1String("Unknown")) &&
        !db.one(QStringLiteral("SELECT 1 FROM claim_submissions WHERE claim_id=? AND state='Resolved'"), {claim});
    // A confirmed reversal withdraws what the scheme approved, as the balance split counts it.
    const std::int64_t expected = state == QLatin1String("Reversed") ? 0
                                  : firstAnswerAwaited               ? s.chargedCents
                                                                     : approved;
    s.memberFollowupCents = member;
    // Money the scheme paid to the member is no longer due from the scheme, so it comes off with
    // the remittances. With 80000 approved, 50000 remitted and 10000 paid to the member, 20000 is
    // pending. If more has arrived than expected, the result is 0.
    s.schemePendingCents = bounded(expected - remitted - member);
    // A patient who has paid more than was assessed owes 0 here, not a negative amount.
    s.patientDueCents = bounded(assessed - patientPaid);
    s.outstandingCents = billing.invoiceBalance(invoice);
    // What no other share explains, so the pending and patient figures must be set first.
    // Continuing the example, a balance of 50000 less 20000 pending, 15000 due from the patient
    // and 10000 held by the member leaves 5000.
    s.underReviewCents = bounded(s.outstandingCents - s.schemePendingCents - s.patientDueCents - member);
    s.adjustedCents = sum("SELECT COALESCE(SUM(amount_cents),0) FROM claim_adjustments WHERE claim_id=?", {claim});
    return s;
}

Id ClaimMoney::assessClaimLineResponsibility(Id claimLine, std::int64_t patientDueCents, std::int64_t disputedCents,
                                             const QString& evidence) {
    return _claimGated(
        _store,
        QStringLiteral("SELECT cl.decision, cl.charged_cents, cl.approved_cents, c.practice FROM claim_lines cl "
                       "JOIN claims c ON c.id=cl.claim_id WHERE cl.id=?"),
        claimLine, QStringLiteral("Claim line was not found."), [&](const Row& found) -> Id {
            Database& db = _store.database;
            const Row* line = &found;
            const Id practice = found.integer(QStringLiteral("practice"));
            const QString proof = evidence.trimmed();
            const QString decision = line->text(QStringLiteral("decision"));
            // A line with no approved amount counts as wholly unapproved. With 50000 charged and
            // 30000 approved, 20000 can be divided: if the patient owes 15000, at most 5000 may be
            // disputed.
            const std::int64_t unapproved = line->integer(QStringLiteral("charged_cents")) -
                                            line->optInteger(QStringLiteral("approved_cents")).value_or(0);
            // Each amount is bounded on its own first, so that their sum cannot overflow.
            const bool sound = (decision == QLatin1String("Approved") || decision == QLatin1String("Rejected")) &&
                               patientDueCents >= 0 && disputedCents >= 0 && patientDueCents <= unapproved &&
                               disputedCents <= unapproved - patientDueCents && lengthWithin(proof, 1, 500);
            // Evidence is required, and only a line decided as Approved or Rejected can be
            // assessed. The two amounts may add up to less than the unapproved part.
            if (!sound)
                throw UserError(QStringLiteral("Enter evidence and amounts within the unapproved claim balance."));
            db.run(QStringLiteral("INSERT INTO claim_line_assessments(claim_line_id,patient_due_cents,disputed_cents,"
                                  "evidence,recorded_by,recorded_at) VALUES(?,?,?,?,?,?)"),
                   {claimLine, patientDueCents, disputedCents, proof, _store.actor(), utcNow()});
            const Id assessment = db.lastInsertRowId();
            _store._audit(practice, QStringLiteral("assessed"), QStringLiteral("claim-line-responsibility"),
                          assessment);
            return assessment;
        });
}

// Repeating a call with the same key and details returns the first adjustment's id and writes
// nothing, so a caller can retry after an uncertain result.
Id ClaimMoney::recordClaimAdjustment(Id claim, std::int64_t amountCents, const QString& evidence,
                                     const QString& operationKey, const QString& schemeReference) {
    return _claimGated(
        _store, QStringLiteral("SELECT practice FROM claims WHERE id=?"), claim, QStringLiteral("Claim was not found."),
        [&](const Row& found) -> Id {
            Database& db = _store.database;
            const Id practice = found.integer(QStringLiteral("practice"));
            // Finance permission is asked for here, and the summary used further down requires the
            // claims permission as well.
            _store.requirePermission(permission::finance, practice);
            const QString key = operationKey.trimmed(), reference = schemeReference.trimmed(),
                          proof = evidence.trimmed();
            if (amountCents < 1 || amountCents > kLargestAdjustment || !lengthWithin(key, 1, 120) ||
                !lengthWithin(reference, 1, 120) || !lengthWithin(proof, 1, 500))
                throw UserError(QStringLiteral("Enter the authorised amount, scheme reference and evidence."));
            // The key is looked up before the period and balance checks, so a repeat still gets
            // its answer after the period has closed or the amount under review has shrunk. The
            // trimmed values are compared, as those are what was stored.
            if (const auto earlier =
                    db.one(QStringLiteral("SELECT * FROM claim_adjustments WHERE operation_key=?"), {key})) {
                // A replay for another claim is refused too, rather than answered with that claim's adjustment.
                if (earlier->integer(QStringLiteral("claim_id")) == claim &&
                    earlier->integer(QStringLiteral("amount_cents")) == amountCents &&
                    earlier->text(QStringLiteral("scheme_reference")) == reference &&
                    earlier->text(QStringLiteral("evidence")) == proof)
                    return earlier->integer(QStringLiteral("id"));
                throw UserError(QStringLiteral("Adjustment key was already used for different evidence."));
            }
            // The period that must be open is the one holding today's local date, not the one of
            // the service day.
            BillingStore(_store).requireAccountingPeriodOpen(practice, localToday());
            // The whole amount under review may be adjusted: with 5000 under review, 5000 passes
            // and 5001 is refused.
            if (amountCents > ClaimMoney(_store).claimReceivableSummary(claim).underReviewCents)
                throw UserError(QStringLiteral("Adjustment cannot exceed the amount currently under review."));
            db.run(QStringLiteral("INSERT INTO claim_adjustments(claim_id,amount_cents,operation_key,scheme_reference,"
                                  "evidence,recorded_by,recorded_at) VALUES(?,?,?,?,?,?,?)"),
                   {claim, amountCents, key, reference, proof, _store.actor(), utcNow()});
            // Taken before the audit call, as a further insert would change the last row id.
            const Id adjustment = db.lastInsertRowId();
            _store._audit(practice, QStringLiteral("adjusted"), QStringLiteral("claim-balance"), adjustment);
            return adjustment;
        });
}

}  // namespace qb
