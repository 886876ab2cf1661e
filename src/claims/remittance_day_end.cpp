#include "claims/local_remittance_workflow.h"
#include "claims/remittance_open_amounts.h"
#include "store/permissions.h"

namespace qb {

namespace {

const QString kDot = QStringLiteral(" · ");

// Open on a day: dated on or before it, whatever its state, with something still unreconciled. Cumulative.
bool openOn(const Row& row, const QString& day) {
    return row.text(QStringLiteral("transaction_day")) <= day && row.integer(QStringLiteral("unreconciled_cents")) > 0;
}

// Bank items are credits only; a debit never counts.
bool countsAs(const Row& row, const QString& kind) {
    return row.text(QStringLiteral("kind")) == kind &&
           (kind != QLatin1String("Bank") || row.integer(QStringLiteral("amount_cents")) > 0);
}

}  // namespace

UnmatchedRemittanceSummary LocalRemittanceWorkflow::dayEndUnmatchedRemittances(Id practice, const QString& day) {
    _openGate(permission::claims, practice);
    if (!validDate(day)) throw UserError(QStringLiteral("Enter a valid day-end report date."));
    // Counted and summed where they lie, as openOn and countsAs choose them.
    UnmatchedRemittanceSummary summary;
    for (const Row& kind : _store.database.rows(
             QStringLiteral("SELECT kind, COUNT(*) AS items, SUM(open) AS cents FROM (SELECT t.kind, ") +
                 kReconciledTransactionOpen + QStringLiteral(" AS open FROM remittance_transactions t") +
                 kReconciledTransactions +
                 QStringLiteral("WHERE t.practice=?1 AND "
                                "t.transaction_day<=?2 AND (t.kind='ERA' OR (t.kind='Bank' AND t.amount_cents>0))) "
                                "WHERE open>0 GROUP BY kind"),
             {practice, day})) {
        const bool bank = kind.text(QStringLiteral("kind")) == QLatin1String("Bank");
        (bank ? summary.unmatchedBankCount : summary.unmatchedEraCount) = kind.integer(QStringLiteral("items"));
        (bank ? summary.unmatchedBankCents : summary.unmatchedEraCents) = kind.integer(QStringLiteral("cents"));
    }
    return summary;
}

std::vector<DayEndRecord> LocalRemittanceWorkflow::dayEndRemittanceRecords(Id practice, const QString& day,
                                                                           const QString& kind) {
    _store.requirePermission(permission::claims, practice);
    if (!validDate(day) || (kind != QLatin1String("Bank") && kind != QLatin1String("ERA")))
        throw UserError(QStringLiteral("Check the report date and remittance type."));
    std::vector<DayEndRecord> records;
    for (const Row& row : remittanceWorklist(practice))
        if (openOn(row, day) && countsAs(row, kind))
            records.push_back({.title = kind + QLatin1Char(' ') + row.text(QStringLiteral("reference")),
                               .detail = row.text(QStringLiteral("transaction_day")) + kDot +
                                         row.text(QStringLiteral("payer")) + kDot + row.text(QStringLiteral("payee")) +
                                         kDot + row.text(QStringLiteral("source_name")),
                               .amountCents = row.integer(QStringLiteral("unreconciled_cents"))});
    return records;
}

UnmatchedTerminalSummary LocalRemittanceWorkflow::dayEndTerminalBatchSummary(Id practice, const QString& day) {
    _openGate(permission::finance, practice);
    if (!validDate(day)) throw UserError(QStringLiteral("Enter a valid day-end report date."));
    const Row open = *_store.database.one(
        QStringLiteral("SELECT COUNT(*) AS items, COALESCE(SUM(open),0) AS cents FROM (SELECT ") + kMatchedBatchOpen +
            QStringLiteral(" AS open FROM card_terminal_batches b") + kMatchedBatches +
            QStringLiteral("WHERE b.practice=?1 AND b.transaction_day<=?2) "
                           "WHERE open>0"),
        {practice, day});
    return {.unmatchedTerminalCount = open.integer(QStringLiteral("items")),
            .unmatchedTerminalCents = open.integer(QStringLiteral("cents"))};
}

std::vector<DayEndRecord> LocalRemittanceWorkflow::dayEndTerminalBatchRecords(Id practice, const QString& day) {
    _store.requirePermission(permission::finance, practice);
    if (!validDate(day)) throw UserError(QStringLiteral("Enter a valid day-end report date."));
    std::vector<DayEndRecord> records;
    for (const Row& row : terminalBatchWorklist(practice))
        if (openOn(row, day))
            records.push_back({.title = QStringLiteral("Terminal batch ") + row.text(QStringLiteral("batch_reference")),
                               .detail = row.text(QStringLiteral("transaction_day")) + QStringLiteral(" · merchant ") +
                                         row.text(QStringLiteral("merchant_id")) + QStringLiteral(" · deposit ") +
                                         row.text(QStringLiteral("deposit_reference")) + kDot +
                                         row.text(QStringLiteral("source_name")),
                               .amountCents = row.integer(QStringLiteral("unreconciled_cents"))});
    return records;
}

}  // namespace qb
