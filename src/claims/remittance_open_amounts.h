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

// What is still unmatched of a card-terminal batch `b`.
inline const QString kBatchUnreconciled = QStringLiteral(
    "b.net_cents-(SELECT coalesce(sum(m.amount_cents),0) FROM terminal_deposit_matches m WHERE m.batch_id=b.id)");

}  // namespace qb
