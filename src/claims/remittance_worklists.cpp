#include "claims/local_remittance_workflow.h"
#include "claims/remittance_open_amounts.h"
#include "store/permissions.h"

#include <QHash>

namespace qb {

namespace {

// Payer, payee and open amount as the preview compares them: trimmed and lower-cased.
QString pairingKey(const Row& row) {
    return row.text(QStringLiteral("payer")).trimmed().toLower() + QChar(0x1F) +
           row.text(QStringLiteral("payee")).trimmed().toLower() + QChar(0x1F) +
           row.text(QStringLiteral("unreconciled_cents"));
}

bool open(const Row& row) {
    const QString state = row.text(QStringLiteral("state"));
    return row.integer(QStringLiteral("unreconciled_cents")) > 0 &&
           (state == remittance_state::unmatched || state == remittance_state::partial);
}

}  // namespace

Rows LocalRemittanceWorkflow::remittanceWorklist(Id practice) {
    _openGate(permission::claims, practice);
    return _store.database.rows(QStringLiteral("SELECT t.*,f.source_name,") + kTransactionUnreconciled +
                                    QStringLiteral(" AS unreconciled_cents FROM remittance_transactions t JOIN "
                                                   "remittance_files f ON f.id=t.file_id WHERE t.practice=? "
                                                   "ORDER BY t.id DESC"),
                                {practice});
}

Rows LocalRemittanceWorkflow::terminalBatchWorklist(Id practice) {
    _openGate(permission::finance, practice);
    return _store.database.rows(QStringLiteral("SELECT b.*,f.source_name,") + kBatchUnreconciled +
                                    QStringLiteral(" AS unreconciled_cents FROM card_terminal_batches b JOIN "
                                                   "terminal_batch_files f ON f.id=b.file_id WHERE b.practice=? "
                                                   "ORDER BY b.transaction_day DESC,b.id DESC"),
                                {practice});
}

std::vector<ExactMatchSuggestion> LocalRemittanceWorkflow::exactRemittanceMatchPreview(Id practice) {
    return exactRemittanceMatchPreview(remittanceWorklist(practice));
}

std::vector<ExactMatchSuggestion> LocalRemittanceWorkflow::exactRemittanceMatchPreview(const Rows& worklist) {
    // Each open credit with its key, made once: the key is the costly part of a year of rows.
    std::vector<std::pair<const Row*, QString>> credits;
    QHash<QString, int> creditsByKey;
    QHash<QString, const Row*> adviceByKey;
    QHash<QString, int> advicesByKey;
    for (const Row& row : worklist) {
        if (!open(row)) continue;
        QString key = pairingKey(row);
        if (row.text(QStringLiteral("kind")) == QLatin1String("Bank")) {
            if (row.integer(QStringLiteral("amount_cents")) <= 0) continue;
            ++creditsByKey[key];
            credits.emplace_back(&row, std::move(key));
        } else {
            adviceByKey.insert(key, &row);
            ++advicesByKey[key];
        }
    }
    // A credit pairs with every advice of its key: a pair stands only when the key has one of each.
    std::vector<ExactMatchSuggestion> suggestions;
    for (const auto& [credit, key] : credits) {
        if (creditsByKey.value(key) != 1 || advicesByKey.value(key) != 1) continue;
        const Row& advice = *adviceByKey.value(key);
        suggestions.push_back({.adviceId = advice.integer(QStringLiteral("id")),
                               .adviceReference = advice.text(QStringLiteral("reference")),
                               .amountCents = credit->integer(QStringLiteral("unreconciled_cents")),
                               .bankId = credit->integer(QStringLiteral("id")),
                               .bankReference = credit->text(QStringLiteral("reference"))});
    }
    return suggestions;
}

}  // namespace qb
