#include "claims/local_remittance_workflow.h"
#include "claims/remittance_open_amounts.h"
#include "store/errors.h"
#include "store/permissions.h"

#include <QHash>

namespace qb {

namespace {

// The columns of a staged transaction `t` and of a batch `b` that the reconciliation screen shows and the exact-match
// preview compares.
const QString kShownTransactionColumns =
    QStringLiteral("t.id,t.kind,t.reference,t.payer,t.payee,t.amount_cents,t.offset_cents,t.transaction_day,t.state");
const QString kShownBatchColumns =
    QStringLiteral("b.id,b.batch_reference,b.merchant_id,b.deposit_reference,b.net_cents,b.transaction_day");

// The worklist columns the preview reads, found once per read rather than by name on every row.
struct PreviewColumns {
    explicit PreviewColumns(const Row& row)
        : id(at(row, "id")),
          kind(at(row, "kind")),
          reference(at(row, "reference")),
          payer(at(row, "payer")),
          payee(at(row, "payee")),
          amount(at(row, "amount_cents")),
          unreconciled(at(row, "unreconciled_cents")),
          state(at(row, "state")) {}
    static size_t at(const Row& row, const char* name) {
        const qsizetype found = row.columns().indexOf(QLatin1String(name));
        if (found < 0) throw InvalidArgument(QStringLiteral("The worklist has no column named %1.").arg(name));
        return size_t(found);
    }
    size_t id, kind, reference, payer, payee, amount, unreconciled, state;
};

// Payer, payee and open amount as the preview compares them: trimmed and lower-cased.
struct PairingKey {
    QString payer;
    QString payee;
    std::int64_t cents = 0;
    bool operator==(const PairingKey&) const = default;
};

size_t qHash(const PairingKey& key, size_t seed = 0) { return qHashMulti(seed, key.payer, key.payee, key.cents); }

// How many open credits and advices share a key, and the advice when there is one.
struct KeyTally {
    int credits = 0;
    int advices = 0;
    const Row* advice = nullptr;
};

// A year of items names few parties: each distinct name is trimmed and lower-cased once.
class PartyNames {
public:
    const QString& normal(const QString& name) {
        auto found = _normal.find(name);
        if (found == _normal.end()) found = _normal.insert(name, name.trimmed().toLower());
        return *found;
    }

private:
    QHash<QString, QString> _normal;
};

}  // namespace

Rows LocalRemittanceWorkflow::remittanceWorklist(Id practice, WorklistColumns columns) {
    _openGate(permission::claims, practice);
    const QString selected = columns == WorklistColumns::all ? QStringLiteral("t.*") : kShownTransactionColumns;
    return _store.database.rows(QStringLiteral("SELECT ") + selected + QStringLiteral(",f.source_name,") +
                                    kTransactionUnreconciled +
                                    QStringLiteral(" AS unreconciled_cents FROM remittance_transactions t JOIN "
                                                   "remittance_files f ON f.id=t.file_id WHERE t.practice=? "
                                                   "ORDER BY t.id DESC"),
                                {practice});
}

Rows LocalRemittanceWorkflow::terminalBatchWorklist(Id practice, WorklistColumns columns) {
    _openGate(permission::finance, practice);
    const QString selected = columns == WorklistColumns::all ? QStringLiteral("b.*") : kShownBatchColumns;
    return _store.database.rows(QStringLiteral("SELECT ") + selected + QStringLiteral(",f.source_name,") +
                                    kBatchUnreconciled +
                                    QStringLiteral(" AS unreconciled_cents FROM card_terminal_batches b JOIN "
                                                   "terminal_batch_files f ON f.id=b.file_id WHERE b.practice=? "
                                                   "ORDER BY b.transaction_day DESC,b.id DESC"),
                                {practice});
}

std::vector<ExactMatchSuggestion> LocalRemittanceWorkflow::exactRemittanceMatchPreview(Id practice) {
    return exactRemittanceMatchPreview(remittanceWorklist(practice));
}

std::vector<ExactMatchSuggestion> LocalRemittanceWorkflow::exactRemittanceMatchPreview(const Rows& worklist) {
    if (worklist.empty()) return {};
    const PreviewColumns c(worklist.front());
    PartyNames names;
    // Each open credit with its key, made once: the key is the costly part of a year of rows.
    std::vector<std::pair<const Row*, PairingKey>> credits;
    QHash<PairingKey, KeyTally> tallies;
    for (const Row& row : worklist) {
        const std::vector<Value>& v = row.values();
        const std::int64_t open = v[c.unreconciled].integer();
        const QString state = v[c.state].text();
        if (open <= 0 || (state != remittance_state::unmatched && state != remittance_state::partial)) continue;
        const bool bank = v[c.kind].text() == QLatin1String("Bank");
        if (bank && v[c.amount].integer() <= 0) continue;
        PairingKey key{names.normal(v[c.payer].text()), names.normal(v[c.payee].text()), open};
        KeyTally& tally = tallies[key];
        if (bank) {
            ++tally.credits;
            credits.emplace_back(&row, std::move(key));
        } else {
            ++tally.advices;
            tally.advice = &row;
        }
    }
    // A credit pairs with every advice of its key: a pair stands only when the key has one of each.
    std::vector<ExactMatchSuggestion> suggestions;
    for (const auto& [credit, key] : credits) {
        const KeyTally& tally = *tallies.constFind(key);
        if (tally.credits != 1 || tally.advices != 1) continue;
        const std::vector<Value>& bank = credit->values();
        const std::vector<Value>& advice = tally.advice->values();
        suggestions.push_back({.adviceId = advice[c.id].integer(),
                               .adviceReference = advice[c.reference].text(),
                               .amountCents = key.cents,
                               .bankId = bank[c.id].integer(),
                               .bankReference = bank[c.reference].text()});
    }
    return suggestions;
}

}  // namespace qb
