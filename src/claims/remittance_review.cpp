/*
 * Backs the review of imported remittances: it lists open exceptions and the claim lines a payment
 * may be mapped to, and records decisions on both. reviewRemittanceLine corrects one held ERA line
 * and maps it to a claim line; resolveRemittanceException closes a single review item. Both need
 * written evidence and both end in _release, which takes the transaction out of Held and derives
 * its state from what is already reconciled. The mapping keeps each claim line's posted and staged
 * payments within its approved amount.
 */
#include "claims/local_remittance_workflow.h"
#include "store/permissions.h"

namespace qb {

// "Unmatched" with nothing reconciled yet, else "Partial"; an advice reconciled in full, as when its last match
// found a line to hold, is posted now.
void LocalRemittanceWorkflow::_release(Id practice, Id transaction, const QString& side) {
    Database& db = _store.database;
    // The side is the column to sum on, advice or bank. A column name cannot be a bound parameter,
    // so it goes into the SQL text; both callers pass fixed literals, and it must stay that way.
    const std::int64_t reconciled =
        db.scalar(QStringLiteral("SELECT coalesce(sum(amount_cents),0) FROM remittance_reconciliations WHERE %1=?")
                      .arg(side),
                  {transaction})
            .integer();
    db.run(QStringLiteral("UPDATE remittance_transactions SET state=? WHERE id=?"),
           {reconciled < 1 ? QString(remittance_state::unmatched) : QString(remittance_state::partial), transaction});
    // Read after the update, so the row handed on for posting carries the new state.
    const Row row = *db.one(QStringLiteral("SELECT * FROM remittance_transactions WHERE id=?"), {transaction});
    if (row.text(QStringLiteral("kind")) == QLatin1String("ERA") && reconciled > 0 &&
        reconciled == row.integer(QStringLiteral("amount_cents")))
        _postReconciledAdvice(practice, row);
}

Rows LocalRemittanceWorkflow::remittanceExceptions(Id practice) {
    _openGate(permission::claims, practice);
    return _store.database.rows(
        QStringLiteral("SELECT id,transaction_id,line_id,kind,reference,details,state,created_at FROM "
                       "remittance_exceptions WHERE practice=? AND state='Open' ORDER BY id DESC"),
        {practice});
}

// The claim states and decisions here are the ones reviewRemittanceLine demands of its target, so
// change both together or the list will offer lines that the review refuses.
Rows LocalRemittanceWorkflow::remittanceEligibleClaimLines(Id practice) {
    _openGate(permission::claims, practice);
    return _store.database.rows(
        QStringLiteral("SELECT l.id AS line_id,l.claim_id,c.external_reference AS claim_reference,l.system,l.code,"
                       "l.description,l.decision,l.approved_cents FROM claim_lines l JOIN claims c ON c.id=l.claim_id "
                       "WHERE c.practice=? AND c.state IN ('Accepted','PartiallyApproved') AND "
                       "l.decision IN ('Approved','Rejected') ORDER BY c.id DESC,l.id"),
        {practice});
}

// The practice is tested through the line's transaction, so an id belonging to another practice
// yields no row.
std::optional<Row> LocalRemittanceWorkflow::remittanceExceptionLine(Id practice, Id adviceLine) {
    _store.requirePermission(permission::claims, practice);
    return _store.database.one(
        QStringLiteral("SELECT l.*,t.reference AS transaction_reference,t.payer,t.payee FROM remittance_advice_lines l "
                       "JOIN remittance_transactions t ON t.id=l.transaction_id WHERE l.id=? AND t.practice=?"),
        {adviceLine, practice});
}

void LocalRemittanceWorkflow::reviewRemittanceLine(Id practice, Id adviceLine, Id claimLine, std::int64_t paidCents,
                                                   std::int64_t offsetCents, const QString& evidenceText) {
    _gatedStep(permission::claims, practice, [&] {
        Database& db = _store.database;
        const QString evidence = evidenceText.trimmed();
        // The length is measured after trimming, so blanks do not count as evidence. Zero is a
        // valid payment, as for a rejected line.
        if (evidence.size() < 4 || paidCents < 0)
            throw UserError(QStringLiteral("Enter review evidence and a non-negative paid amount."));
        // Asking for state Held makes a second review of the same line fail, since the first one
        // turns it Unmatched.
        const std::optional<Row> line = db.one(
            QStringLiteral("SELECT l.transaction_id FROM remittance_advice_lines l JOIN remittance_transactions t ON "
                           "t.id=l.transaction_id WHERE l.id=? AND t.practice=? AND l.state='Held'"),
            {adviceLine, practice});
        if (!line) throw UserError(QStringLiteral("This ERA line is no longer held for review."));
        const Id transaction = line->integer(QStringLiteral("transaction_id"));
        const std::optional<Row> target = db.one(
            QStringLiteral("SELECT l.claim_id,l.decision,coalesce(l.approved_cents,0) AS approved,c.external_reference "
                           "FROM claim_lines l JOIN claims c ON c.id=l.claim_id WHERE l.id=? AND c.practice=? AND "
                           "c.state IN ('Accepted','PartiallyApproved') AND l.decision IN ('Approved','Rejected')"),
            {claimLine, practice});
        if (!target) throw UserError(QStringLiteral("Choose a line on a resolved claim in this practice."));
        // A missing approved amount was read as zero, so such a line can take a zero payment and
        // nothing more.
        const std::int64_t approved = target->integer(QStringLiteral("approved"));
        if (paidCents > approved ||
            (target->text(QStringLiteral("decision")) == QLatin1String("Rejected") && paidCents != 0))
            throw UserError(QStringLiteral("Payment exceeds the approved amount for the selected claim line."));
        // What already draws on the claim line: posted payments plus staged lines still Unmatched.
        // The line under review is left out because its new amount is tested separately.
        const std::int64_t committed =
            db.scalar(
                  QStringLiteral("SELECT (SELECT coalesce(sum(paid_cents),0) FROM remittance_lines WHERE "
                                 "claim_line_id=?1)+(SELECT coalesce(sum(paid_cents),0) FROM "
                                 "remittance_advice_lines WHERE claim_line_id=?1 AND state='Unmatched' AND id<>?2)"),
                  {claimLine, adviceLine})
                .integer();
        // Subtracting cannot overflow, as the paid amount is already known to lie between zero and
        // the approved one. With 10000 approved, 4000 posted and 3000 staged elsewhere, a payment
        // of 3000 passes (7000 against 7000) and 3001 is refused.
        if (committed > approved - paidCents)
            throw UserError(QStringLiteral("This correction would exceed the claim line approved amount."));

        // Once Unmatched, the line counts as committed in later reviews and imports. Its
        // references are rewritten to those of the chosen claim, with the claim line's id as the
        // line reference.
        db.run(QStringLiteral("UPDATE remittance_advice_lines SET claim_reference=?,line_reference=?,paid_cents=?,"
                              "offset_cents=?,claim_id=?,claim_line_id=?,state='Unmatched',"
                              "details='Reviewed and mapped to the selected claim line.',review_evidence=? WHERE id=?"),
               {target->text(QStringLiteral("external_reference")), QString::number(claimLine), paidCents, offsetCents,
                target->integer(QStringLiteral("claim_id")), claimLine, evidence, adviceLine});
        // Runs after the update so that the corrected line is in the sums. Lines in every state
        // count, those still held included.
        const Row sums =
            *db.one(QStringLiteral("SELECT coalesce(sum(paid_cents),0) AS paid,coalesce(sum(offset_cents),0) "
                                   "AS offsets FROM remittance_advice_lines WHERE transaction_id=?"),
                    {transaction});
        if (sums.integer(QStringLiteral("paid")) < 1)
            throw UserError(QStringLiteral("The reviewed ERA must include a positive practice payment."));
        // An advice held at posting is already matched to bank money; it may not come to less than that.
        if (sums.integer(QStringLiteral("paid")) <
            db.scalar(QStringLiteral("SELECT coalesce(sum(amount_cents),0) FROM remittance_reconciliations WHERE "
                                     "advice_transaction_id=?"),
                      {transaction})
                .integer())
            throw UserError(QStringLiteral("The reviewed ERA cannot pay less than is already reconciled to it."));
        // The transaction's totals must follow its lines before _release runs, because that
        // compares the reconciled sum with amount_cents to decide whether to post.
        db.run(QStringLiteral("UPDATE remittance_transactions SET amount_cents=?,offset_cents=? WHERE id=?"),
               {sums.integer(QStringLiteral("paid")), sums.integer(QStringLiteral("offsets")), transaction});
        // Closed before the check below, which would otherwise find this line's own exception and
        // keep the transaction held.
        db.run(QStringLiteral("UPDATE remittance_exceptions SET state='Resolved',resolution_evidence=? WHERE "
                              "practice=? AND line_id=? AND state='Open'"),
               {evidence, practice, adviceLine});
        // Either a held line or an open exception is enough to wait. An exception can concern the
        // whole transaction, such as a conflicting duplicate reference, with no line of its own.
        const bool stillHeld =
            db.one(
                  QStringLiteral("SELECT 1 FROM remittance_advice_lines WHERE transaction_id=?1 AND state='Held' UNION "
                                 "ALL SELECT 1 FROM remittance_exceptions WHERE transaction_id=?1 AND state='Open'"),
                  {transaction})
                .has_value();
        if (!stillHeld) _release(practice, transaction, QStringLiteral("advice_transaction_id"));
        _recordRemittanceAudit(practice, QStringLiteral("remittance-line-reviewed"),
                               QStringLiteral("remittance-advice-line"), adviceLine);
    });
}

void LocalRemittanceWorkflow::resolveRemittanceException(Id practice, Id item, const QString& evidenceText) {
    _gatedStep(permission::claims, practice, [&] {
        Database& db = _store.database;
        const QString evidence = evidenceText.trimmed();
        if (evidence.size() < 4) throw UserError(QStringLiteral("Enter evidence for this review decision."));
        const std::optional<Row> open =
            db.one(QStringLiteral(
                       "SELECT transaction_id FROM remittance_exceptions WHERE id=? AND practice=? AND state='Open'"),
                   {item, practice});
        if (!open) throw UserError(QStringLiteral("This review item is already resolved."));
        // Items raised for a group that was not stored, for example one without a payer, have no
        // transaction; they skip this block and are just closed.
        if (const auto transaction = open->optInteger(QStringLiteral("transaction_id"))) {
            const std::optional<Row> held =
                db.one(QStringLiteral("SELECT kind,amount_cents FROM remittance_transactions WHERE id=? AND practice=? "
                                      "AND state='Held'"),
                       {*transaction, practice});
            // A transaction in another state, such as one already matched, is left as it is and
            // only the review item changes.
            if (held) {
                const bool era = held->text(QStringLiteral("kind")) == QLatin1String("ERA");
                // Held lines have to go through reviewRemittanceLine, which gives them a claim
                // line and checks the amount; releasing the transaction here would bypass that.
                if (era && db.one(QStringLiteral("SELECT 1 FROM remittance_advice_lines WHERE transaction_id=? AND "
                                                 "state='Held'"),
                                  {*transaction}))
                    throw UserError(QStringLiteral("Review each held ERA line before releasing the transaction."));
                // Bank debits are staged with their negative sign, so one of -2500 stops here,
                // before the item is marked resolved.
                if (held->integer(QStringLiteral("amount_cents")) < 1)
                    throw UserError(QStringLiteral("A bank debit cannot be released as a practice receipt."));
                _release(practice, *transaction,
                         era ? QStringLiteral("advice_transaction_id") : QStringLiteral("bank_transaction_id"));
            }
        }
        db.run(QStringLiteral("UPDATE remittance_exceptions SET state='Resolved',resolution_evidence=? WHERE id=?"),
               {evidence, item});
        _recordRemittanceAudit(practice, QStringLiteral("remittance-exception-resolved"),
                               QStringLiteral("remittance-exception"), item);
    });
}

}  // namespace qb
