#pragma once

#include <QString>

namespace qb {

// What is still unreconciled of a remittance transaction `t`: a bank credit is lowered by its ERA reconciliations
// and its terminal matches, an advice by its reconciliations.
inline const QString kTransactionUnreconciled = QStringLiteral(
    "t.amount_cents-CASE t.kind WHEN 'Bank' THEN "
    "(SELECT coalesce(sum(r.amount_cents),0) FROM remittance_reconciliations r WHERE r.bank_transaction_id=t.id)+"
    "(SELECT coalesce(sum(m.amount_cents),0) FROM terminal_deposit_matches m WHERE m.bank_transaction_id=t.id) "
    "ELSE (SELECT coalesce(sum(r.amount_cents),0) FROM remittance_reconciliations r "
    "WHERE r.advice_transaction_id=t.id) END");

// The same for a total over many transactions, where summing the reconciliations once beats looking them up item by
// item: each transaction's reconciled cents by its id and side ("Bank" or "ERA"), joined to `t` as `s`.
inline const QString kReconciledTransactions = QStringLiteral(
    " LEFT JOIN (SELECT side,id,sum(cents) AS cents FROM ("
    "SELECT 'Bank' AS side,bank_transaction_id AS id,amount_cents AS cents FROM remittance_reconciliations "
    "UNION ALL SELECT 'ERA',advice_transaction_id,amount_cents FROM remittance_reconciliations "
    "UNION ALL SELECT 'Bank',bank_transaction_id,amount_cents FROM terminal_deposit_matches) "
    "GROUP BY side,id) s ON s.id=t.id AND s.side=t.kind ");
inline const QString kReconciledTransactionOpen = QStringLiteral("t.amount_cents-coalesce(s.cents,0)");

// What is still unmatched of a card-terminal batch `b`.
inline const QString kBatchUnreconciled = QStringLiteral(
    "b.net_cents-(SELECT coalesce(sum(m.amount_cents),0) FROM terminal_deposit_matches m WHERE m.batch_id=b.id)");

// The same for a total over many batches: each batch's matched cents, joined to `b` as `s`.
inline const QString kMatchedBatches = QStringLiteral(
    " LEFT JOIN (SELECT batch_id AS id,sum(amount_cents) AS cents FROM terminal_deposit_matches GROUP BY batch_id) s "
    "ON s.id=b.id ");
inline const QString kMatchedBatchOpen = QStringLiteral("b.net_cents-coalesce(s.cents,0)");

}  // namespace qb
