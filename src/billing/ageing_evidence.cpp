// The records behind one row of the debtors ageing, as they stood at the end of its day.
#include "billing/ageing_store.h"
#include "billing/balance_parts.h"
#include "store/permissions.h"

namespace qb {

namespace {

// The row with one more column at its end.
Row withColumn(const Row& row, const QString& column, const Value& value) {
    // The names are copied into a new list, leaving the source row as it was. Name and value are
    // each appended last, so the two lists stay in step.
    QStringList columns = row.columns();
    columns << column;
    std::vector<Value> values = row.values();
    values.push_back(value);
    return Row(std::make_shared<const QStringList>(std::move(columns)), std::move(values));
}

}  // namespace

// Checks access, day and invoice first, then takes the balance and its split from BillingStore and
// gathers each kind of record with a query of its own, cut off at the day.
AgeingEvidence AgeingStore::invoiceAgingEvidence(Id practice, Id invoice, const QString& day) {
    _store.requirePermission(permission::finance, practice);
    // The comparisons below are between strings, which follow the calendar only when the day is
    // written as YYYY-MM-DD.
    BillingStore::requireAgeingDay(day);
    Database& db = _store.database;
    const auto row = db.one(QStringLiteral("SELECT * FROM invoices WHERE id=? AND practice=? AND state='Issued'"),
                            {invoice, practice});
    // An unknown id, another practice's invoice, one not issued and one issued later all get the
    // same answer. An invoice issued on 2024-03-10 is refused for 2024-03-09 but accepted for
    // 2024-03-10 itself.
    if (!row || invoiceIssueDay(*row) > day)
        throw UserError(QStringLiteral("Issued invoice was not found for that date."));

    BillingStore billing(_store);
    AgeingEvidence evidence{.invoice = *row,
                            .onDay = day,
                            .balanceCents = billing.invoiceBalanceAsAt(invoice, day),
                            .responsibility = billing.invoiceResponsibilityAsAt(invoice, day)};
    evidence.lines = db.rows(QStringLiteral("SELECT * FROM invoice_lines WHERE invoice_id=? ORDER BY id"), {invoice});
    // A receipt counts from its received day, that day included, whenever the allocation itself
    // was made.
    evidence.allocations =
        db.rows(QStringLiteral("SELECT a.amount_cents, r.received_day, r.source, r.payer_name, r.method, r.reference, "
                               "r.receipt_number FROM receipt_allocations a JOIN receipts r ON r.id=a.receipt_id "
                               "WHERE a.invoice_id=?1 AND r.received_day<=?2 ORDER BY r.received_day, r.id"),
                {invoice, day});
    // By the UTC date of issue, as the balance counts them.
    for (const Row& note : db.rows(QStringLiteral("SELECT * FROM credit_notes WHERE invoice_id=?1 AND "
                                                  "substr(issued_at,1,10)<=?2 ORDER BY issued_at, id"),
                                   {invoice, day}))
        evidence.credits.push_back(withColumn(note, QStringLiteral("total_cents"),
                                              billing.creditNoteTotal(note.integer(QStringLiteral("id")))));
    // Without a claim, claimLines and adjustments stay empty.
    if (const auto claim = db.scalar(QStringLiteral("SELECT id FROM claims WHERE invoice_id=?"), {invoice});
        !claim.isNull()) {
        evidence.claimLines = claimLinesAsAt(db, QStringLiteral("=?1"), {claim.integer(), day});
        // The first ten characters of recorded_at are its date, so a record made at any hour of
        // the day still counts.
        evidence.adjustments =
            db.rows(QStringLiteral("SELECT amount_cents, scheme_reference, evidence, recorded_by, recorded_at FROM "
                                   "claim_adjustments WHERE claim_id=?1 AND substr(recorded_at,1,10)<=?2 "
                                   "ORDER BY recorded_at, id"),
                    {claim.integer(), day});
    }
    // Created by the day, with today's status: one resolved since shows as resolved.
    evidence.disputes = db.rows(
        QStringLiteral("SELECT amount_cents, reason, owner, next_action, next_action_on, promise_day, "
                       "promise_amount_cents, status, created_at, resolved_at, resolution_evidence FROM "
                       "debtor_disputes WHERE invoice_id=?1 AND substr(created_at,1,10)<=?2 ORDER BY created_at, id"),
        {invoice, day});
    // The decision's cut-off stands in the join and not in WHERE, where it would drop requests
    // still undecided on the day. One requested on 2024-03-05 and decided on 2024-03-12 is listed
    // for 2024-03-10 with its decision columns null.
    evidence.writeoffs = db.rows(
        QStringLiteral("SELECT q.amount_cents, q.reason, q.evidence, q.requested_by, q.requested_on, d.status, "
                       "d.evidence AS decision_evidence, d.decided_by, d.decided_on FROM debtor_writeoff_requests q "
                       "LEFT JOIN debtor_writeoff_decisions d ON d.request_id=q.id AND d.decided_on<=?2 "
                       "WHERE q.invoice_id=?1 AND q.requested_on<=?2 ORDER BY q.id"),
        {invoice, day});
    return evidence;
}

}  // namespace qb
