/*
 * Links part or all of a card terminal batch to a bank deposit, with the evidence for the link. A
 * first transaction only checks permissions; after the schema step, a second one reads both rows,
 * tests them and writes the match with its audit entry. Each refusal in the second transaction is
 * raised before the insert, so new checks belong ahead of it too.
 */
#include "billing/billing_store.h"
#include "claims/local_remittance_workflow.h"
#include "claims/remittance_open_amounts.h"
#include "store/permissions.h"

#include <algorithm>

namespace qb {

void LocalRemittanceWorkflow::matchTerminalBatchToDeposit(Id practice, Id batchId, Id bankTransaction,
                                                          std::int64_t amountCents, const QString& evidenceText) {
    // The gate before the schema step, in a transaction of its own so that a refusal writes nothing, not even its
    // "denied" event; the schema step stays outside, so that a pending receipts rebuild can run first.
    _store.transaction([&] {
        _store.requirePermission(permission::finance, practice);
        _store.requirePermission(permission::claims, practice);
    });
    ensureLocalRemittanceSchema();
    _store.transaction([&] {
        Database& db = _store.database;
        const QString evidence = evidenceText.trimmed();
        // Just the two rows, each with its open amount as the worklists show it.
        const std::optional<Row> batch =
            db.one(QStringLiteral("SELECT b.*,") + kBatchUnreconciled +
                       QStringLiteral(" AS unreconciled_cents FROM card_terminal_batches b WHERE b.id=? AND "
                                      "b.practice=?"),
                   {batchId, practice});
        // A row of another practice or of a kind other than Bank counts as not found and ends in
        // the same refusal as an unknown id.
        const std::optional<Row> bank =
            db.one(QStringLiteral("SELECT t.*,") + kTransactionUnreconciled +
                       QStringLiteral(" AS unreconciled_cents FROM remittance_transactions t WHERE t.id=? AND "
                                      "t.practice=? AND t.kind='Bank'"),
                   {bankTransaction, practice});
        // The tests for missing rows come first because the last one reads through bank, which
        // must hold a row by then.
        if (!batch || !bank || amountCents <= 0 || evidence.isEmpty() ||
            bank->integer(QStringLiteral("amount_cents")) <= 0)
            throw UserError(QStringLiteral("Choose a terminal batch, positive bank credit and matching evidence."));
        const QString deposit = batch->text(QStringLiteral("deposit_reference"));
        // A deposit reference equal to either bank reference needs only non-empty evidence. When
        // both differ, the trimmed evidence must have at least 20 characters: 19 are refused, 20
        // pass.
        if (deposit != bank->text(QStringLiteral("reference")) &&
            deposit != bank->text(QStringLiteral("account_reference")) && evidence.size() < 20)
            throw UserError(
                QStringLiteral("The terminal deposit reference differs from the bank row; add detailed "
                               "evidence for this manual match."));
        BillingStore billing(_store);
        // Batch and deposit can carry different days, so the period of each is checked.
        billing.requireAccountingPeriodOpen(practice, batch->text(QStringLiteral("transaction_day")));
        billing.requireAccountingPeriodOpen(practice, bank->text(QStringLiteral("transaction_day")));
        const std::int64_t batchOpenCents =
            std::max<std::int64_t>(0, batch->integer(QStringLiteral("unreconciled_cents")));
        const std::int64_t bankOpenCents =
            std::max<std::int64_t>(0, bank->integer(QStringLiteral("unreconciled_cents")));
        // The smaller open amount sets the limit: with 50000 cents open on the batch and 30000 on
        // the deposit, 30000 passes and 30001 is refused.
        if (amountCents > batchOpenCents || amountCents > bankOpenCents)
            throw UserError(
                QStringLiteral("Match amount exceeds the unallocated terminal batch or bank deposit balance."));
        db.run(QStringLiteral("INSERT INTO terminal_deposit_matches(practice,batch_id,bank_transaction_id,amount_cents,"
                              "evidence,matched_by,matched_at) VALUES(?,?,?,?,?,?,?)"),
               {practice, batchId, bankTransaction, amountCents, evidence, _store.actor(), utcNow()});
        _recordRemittanceAudit(practice, QStringLiteral("matched-terminal-deposit"), QStringLiteral("terminal-batch"),
                               batchId);
    });
}

}  // namespace qb
