// A year of a busy practice's remittance items, written straight into the remittance tables: 10,000 bank
// credits, 10,000 ERA advices of three lines each and 8,000 card-terminal batches, a third of them partly matched.
#pragma once

#include "claims/local_remittance_workflow.h"
#include "store/store.h"

#include <QDate>

namespace qb::bench {

// Fills a store with the same remittance rows on every run, bypassing the import code. One loop
// index n ties them together: it gives bank credit Bn, ERA advice En with its lines and, while n
// is below kBatches, terminal batch Tn, which names Bn as its deposit. The schema step comes
// first, then the file rows, then the items that point at them, all in one transaction.
inline constexpr int kBankCredits = 10000;
inline constexpr int kAdvices = 10000;
inline constexpr int kLinesPerAdvice = 3;
// Must not exceed kBankCredits: batches are written inside the credit loop, so a larger value
// would add no more of them.
inline constexpr int kBatches = 8000;

// Writes the year's items into the practice's store.
inline void addRemittanceYear(Store& store, Id practice) {
    {
        LocalRemittanceWorkflow(store).ensureLocalRemittanceSchema();
        Database& db = store.database;
        const QDate first(2026, 1, 1);
        // The days wrap after a year: n = 364 gives 2026-12-31 and n = 365 is back at 2026-01-01.
        auto day = [&](int n) { return first.addDays(n % 365).toString(Qt::ISODate); };
        store.transaction([&] {
            // Expects empty file tables: the items below name these rows by the literal ids 1
            // (Bank) and 2 (ERA), and the batches name terminal file 1.
            db.run(QStringLiteral("INSERT INTO remittance_files(practice,kind,source_name,sha256,imported_at) "
                                  "VALUES(?,'Bank','bank.csv','b',''),(?,'ERA','era.csv','e','')"),
                   {practice, practice});
            db.run(QStringLiteral("INSERT INTO terminal_batch_files(practice,source_name,sha256,imported_at) "
                                  "VALUES(?,'batches.csv','t','')"),
                   {practice});
            Statement transaction = db.prepare(QStringLiteral(
                "INSERT INTO remittance_transactions(practice,file_id,kind,reference,payer,payee,amount_cents,"
                "transaction_day,state,row_digest) VALUES(?,?,?,?,?,'Dr Naidoo',?,?,?,'')"));
            Statement line = db.prepare(QStringLiteral(
                "INSERT INTO remittance_advice_lines(transaction_id,row_number,claim_reference,line_reference,"
                "paid_cents,offset_cents) VALUES(?,?,'C','L',?,0)"));
            Statement reconciliation = db.prepare(QStringLiteral(
                "INSERT INTO remittance_reconciliations(practice,bank_transaction_id,advice_transaction_id,"
                "amount_cents,created_at) VALUES(?,?,?,100,'')"));
            Statement batch = db.prepare(QStringLiteral(
                "INSERT INTO card_terminal_batches(practice,file_id,batch_reference,merchant_id,deposit_reference,"
                "net_cents,transaction_day) VALUES(?,1,?,'M1',?,?,?)"));
            Statement terminalMatch = db.prepare(QStringLiteral(
                "INSERT INTO terminal_deposit_matches(practice,batch_id,bank_transaction_id,amount_cents,evidence,"
                "matched_by,matched_at) VALUES(?,?,?,50,'Slip','admin','')"));
            for (int n = 0; n < kBankCredits; ++n) {
                // For n = 3 the credit of 30003 has 100 reconciled and 50 matched to a batch,
                // which leaves 29853. From n = 8000 on there are no batches, so a partial credit
                // has only the 100 taken off.
                const bool partial = n % 3 == 0;
                transaction.run({practice, 1, "Bank", QStringLiteral("B%1").arg(n),
                                 QStringLiteral("Scheme %1").arg(n % 40), 30000 + n, day(n),
                                 partial ? "Partial" : "Unmatched"});
                // Read before the advice is inserted, which would replace it as the last row id.
                const Id bank = db.lastInsertRowId();
                // The amount is the sum of the advice's lines, so its factor 3 has to follow
                // kLinesPerAdvice: for n = 3, 30009 is three lines of 10003.
                transaction.run({practice, 2, "ERA", QStringLiteral("E%1").arg(n),
                                 QStringLiteral("Scheme %1").arg(n % 40), 3 * (10000 + n), day(n),
                                 partial ? "Partial" : "Unmatched"});
                const Id advice = db.lastInsertRowId();
                for (int l = 0; l < kLinesPerAdvice; ++l) line.run({advice, l + 2, 10000 + n});
                if (partial) reconciliation.run({practice, bank, advice});
                if (n < kBatches) {
                    batch.run(
                        {practice, QStringLiteral("T%1").arg(n), QStringLiteral("B%1").arg(n), 20000 + n, day(n)});
                    if (partial) terminalMatch.run({practice, db.lastInsertRowId(), bank});
                }
            }
        });
    }
}

}  // namespace qb::bench
