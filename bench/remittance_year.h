// A busy practice with a year of remittance items (remittance_items.h).
#pragma once

#include "busy_practice.h"
#include "remittance_items.h"

#include <QDate>
#include <memory>

namespace qb::bench {

struct RemittanceYear : BusyPractice {
    RemittanceYear() {
        addRemittanceYear(*store, practice);
        store->database.exec(QStringLiteral("ANALYZE"));
    }
};

// The bare read of both worklists with the given columns of a transaction `t` and of a batch `b`: the same
// statements without the gate, the schema step or the rows' use.
inline void bareWorklistReads(Database& db, Id practice, const QString& transactionColumns,
                              const QString& batchColumns) {
    const QString remittances =
        QStringLiteral("SELECT ") + transactionColumns +
        QStringLiteral(
            ",f.source_name,t.amount_cents-CASE t.kind WHEN 'Bank' THEN "
            "(SELECT coalesce(sum(r.amount_cents),0) FROM remittance_reconciliations r WHERE "
            "r.bank_transaction_id=t.id)+"
            "(SELECT coalesce(sum(m.amount_cents),0) FROM terminal_deposit_matches m WHERE m.bank_transaction_id=t.id) "
            "ELSE (SELECT coalesce(sum(r.amount_cents),0) FROM remittance_reconciliations r "
            "WHERE r.advice_transaction_id=t.id) END AS unreconciled_cents "
            "FROM remittance_transactions t JOIN remittance_files f ON f.id=t.file_id WHERE t.practice=? ORDER BY "
            "t.id DESC");
    const QString batches = QStringLiteral("SELECT ") + batchColumns +
                            QStringLiteral(
                                ",f.source_name,b.net_cents-(SELECT coalesce(sum(m.amount_cents),0) FROM "
                                "terminal_deposit_matches m WHERE m.batch_id=b.id) AS unreconciled_cents FROM "
                                "card_terminal_batches b JOIN terminal_batch_files f ON f.id=b.file_id WHERE "
                                "b.practice=? ORDER BY b.transaction_day DESC,b.id DESC");
    (void)db.rows(remittances, {practice});
    (void)db.rows(batches, {practice});
}

// Both worklists with every column.
inline void bareWorklistReads(Database& db, Id practice) {
    bareWorklistReads(db, practice, QStringLiteral("t.*"), QStringLiteral("b.*"));
}

// Both worklists with what the reconciliation screen shows.
inline void bareShownWorklistReads(Database& db, Id practice) {
    bareWorklistReads(db, practice,
                      QStringLiteral("t.id,t.kind,t.reference,t.payer,t.payee,t.amount_cents,t.offset_cents,"
                                     "t.transaction_day,t.state"),
                      QStringLiteral("b.id,b.batch_reference,b.merchant_id,b.deposit_reference,b.net_cents,"
                                     "b.transaction_day"));
}

}  // namespace qb::bench
