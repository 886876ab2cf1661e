#pragma once

#include "billing/remittance_day_end.h"
#include "claims/remittance_csv.h"
#include "store/store.h"

#include <QLatin1String>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace qb {

namespace remittance_state {
inline constexpr QLatin1String unmatched{"Unmatched"};
inline constexpr QLatin1String partial{"Partial"};
inline constexpr QLatin1String matched{"Matched"};
inline constexpr QLatin1String held{"Held"};
inline constexpr QLatin1String memberFollowUp{"Member follow-up"};
}  // namespace remittance_state

// What one staging call did: the file's id, new or already staged; duplicates when this exact text was staged
// before; the transactions (or terminal batches) and review items it added.
struct StagingResult {
    Id fileId = 0;
    bool duplicates = false;
    int transactions = 0;
    int exceptions = 0;
};

// One accepted row of a card-terminal settlement file, held until the file is written.
struct TerminalBatchRow {
    std::int64_t cents = 0;
    QString day{};
    QString deposit{};
    QString merchant{};
    QString ref{};
};

// A bank credit and an ERA advice between the same parties with the same open amount, neither of which could
// pair with anything else.
struct ExactMatchSuggestion {
    Id adviceId = 0;
    QString adviceReference{};
    std::int64_t amountCents = 0;
    Id bankId = 0;
    QString bankReference{};
};

// The local reconciliation of scheme payments: ERA advice, bank statements and card-terminal settlements staged
// from CSV files, matched to claims and to each other. Its tables are created by its first call. It gives the
// day-end cash-up its unmatched remittance figures.
class LocalRemittanceWorkflow final : public RemittanceDayEnd {
public:
    explicit LocalRemittanceWorkflow(Store& store) : _store(store) {}

    // --- schema ---
    // Creates the remittance tables and makes receipts able to belong to the practice; nothing once in place.
    // Must run outside any transaction until the receipts rebuild has happened.
    void ensureLocalRemittanceSchema();

    // --- staging ---
    // kind "ERA" or "Bank"; the source name is the file's name.
    StagingResult stageRemittanceCsv(Id practice, const QString& kind, const QString& sourceName,
                                     const QString& csvText);
    // All or nothing; exceptions is always 0.
    StagingResult stageTerminalBatchCsv(Id practice, const QString& sourceName, const QString& csvText);

    // --- worklists (read only) ---
    // What a worklist row carries: every column of the staged row, or only what the reconciliation screen shows
    // and the preview compares, so that a year of items is read without what nobody there looks at.
    enum class WorklistColumns { all, shown };
    // Every staged ERA and bank transaction with source_name and unreconciled_cents, highest id first.
    Rows remittanceWorklist(Id practice, WorklistColumns columns = WorklistColumns::all);
    // Every card-terminal batch with source_name and unreconciled_cents, latest day first, then highest id.
    Rows terminalBatchWorklist(Id practice, WorklistColumns columns = WorklistColumns::all);
    std::vector<ExactMatchSuggestion> exactRemittanceMatchPreview(Id practice);
    // The same from the practice's worklist as remittanceWorklist just read it, for a screen that shows it too.
    static std::vector<ExactMatchSuggestion> exactRemittanceMatchPreview(const Rows& worklist);

    // --- day-end figures (read only): items dated on or before the day with an unreconciled amount ---
    UnmatchedRemittanceSummary dayEndUnmatchedRemittances(Id practice, const QString& day) override;
    // kind "Bank" or "ERA", exactly.
    std::vector<DayEndRecord> dayEndRemittanceRecords(Id practice, const QString& day, const QString& kind) override;
    UnmatchedTerminalSummary dayEndTerminalBatchSummary(Id practice, const QString& day) override;
    std::vector<DayEndRecord> dayEndTerminalBatchRecords(Id practice, const QString& day) override;

    // --- review ---
    // Open review items, highest id first.
    Rows remittanceExceptions(Id practice);
    // The decided lines of accepted claims that a held ERA line may be mapped to.
    Rows remittanceEligibleClaimLines(Id practice);
    // The advice line with its transaction_reference, payer and payee; none unless the practice's.
    std::optional<Row> remittanceExceptionLine(Id practice, Id adviceLine);
    void reviewRemittanceLine(Id practice, Id adviceLine, Id claimLine, std::int64_t paidCents,
                              std::int64_t offsetCents, const QString& evidence);
    void resolveRemittanceException(Id practice, Id item, const QString& evidence);

    // --- matching ---
    // Matches an amount of a bank credit to an ERA advice; the advice is posted as one scheme receipt once it is
    // reconciled in full. Returns the reconciliation's id.
    Id reconcileRemittance(Id practice, Id bankTransaction, Id adviceTransaction, std::int64_t amountCents);
    // Links an amount of a card-terminal batch to the bank credit that carries it; books nothing.
    void matchTerminalBatchToDeposit(Id practice, Id batch, Id bankTransaction, std::int64_t amountCents,
                                     const QString& evidence);

    // The rows of a remittance file's text; raises "CSV contains an unclosed quoted field.".
    static CsvRows _parseCsv(const QString& text);

private:
    void _allowPracticeReceipts();
    void _postReconciledAdvice(Id practice, const Row& advice);
    // Holds for review the advice's lines whose claim can no longer be paid, and the advice with them; whether any.
    bool _holdLinesOfUnpayableClaims(Id practice, const Row& advice);
    // Takes a transaction off hold; an advice reconciled in full is posted then.
    void _release(Id practice, Id transaction, const QString& side);
    void _recordRemittanceAudit(Id practice, const QString& action, const QString& entity, Id entityId);
    // The permission gate outside any transaction, so that a refusal's "denied" event stays; then the schema step.
    void _openGate(const QString& permission, Id practice);
    template <class Body>
    auto _gatedStep(const QString& permission, Id practice, Body&& body) {
        _openGate(permission, practice);
        return _store.transaction(body);
    }

    Store& _store;
};

}  // namespace qb
