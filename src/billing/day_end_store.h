#pragma once

#include "store/store.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace qb {

// Amounts per cash-up payment method ("Cash", "Card", "EFT").
using CashupAmounts = std::map<QString, std::int64_t>;

// One row of a day-end grouping; cents only for the invoice groupings.
struct DayEndGroup {
    QString label{};
    std::int64_t count = 0;
    std::int64_t cents = 0;
};

// One stored cash-up row of a closed day.
struct CashupRow {
    QString method{};
    std::int64_t expectedCents = 0;
    std::int64_t countedCents = 0;
    std::int64_t varianceCents = 0;
    QString explanation{};
    std::int64_t openingFloatCents = 0;
    std::int64_t cashWithdrawalsCents = 0;
};

// Every figure of one practice's local day, read afresh; nothing of it is stored.
struct DayEndSummary {
    QString day{};
    std::int64_t encounters = 0;
    std::int64_t invoicesIssued = 0;
    std::int64_t invoiceValueCents = 0;
    // A positive amount.
    std::int64_t creditValueCents = 0;
    std::int64_t noShows = 0;
    std::int64_t unbilledEncounters = 0;
    std::int64_t rejectedClaims = 0;
    std::int64_t overdueClaimApprovals = 0;
    // Only methods that occur.
    CashupAmounts receiptsByMethod{};
    CashupAmounts refundsByMethod{};
    // By method; empty before the day is closed.
    std::vector<CashupRow> cashup{};
    // Each by label, in byte order of the text.
    std::vector<DayEndGroup> encountersByBranch{};
    std::vector<DayEndGroup> encountersByPractitioner{};
    std::vector<DayEndGroup> invoicesByBranch{};
    std::vector<DayEndGroup> invoicesByPractitioner{};
    std::vector<DayEndGroup> activityByUser{};
};

// One source row behind a day-end figure; no amount for rows that are counted rather than summed.
struct DayEndRecord {
    QString title{};
    QString detail{};
    std::optional<std::int64_t> amountCents{};
};

struct UnmatchedRemittanceSummary {
    std::int64_t unmatchedBankCount = 0;
    std::int64_t unmatchedBankCents = 0;
    std::int64_t unmatchedEraCount = 0;
    std::int64_t unmatchedEraCents = 0;
};

struct UnmatchedTerminalSummary {
    std::int64_t unmatchedTerminalCount = 0;
    std::int64_t unmatchedTerminalCents = 0;
};

// Which drill-down rows to list: a section, optionally narrowed to one grouping label or one payment method.
struct DayEndSelection {
    QString section{};
    // "branch", "practitioner" or "user", with the label to match.
    std::optional<QString> groupBy{};
    std::optional<QString> groupLabel{};
    // Narrows "Receipts" and "Refunds" only.
    std::optional<QString> method{};
};

// What the cash-up stores for a day: the counts as entered, the explanation as typed.
struct CashupClose {
    CashupAmounts counted{};
    QString explanation{};
    std::int64_t cashWithdrawalsCents = 0;
    std::int64_t openingFloatCents = 0;
};

// The payment methods of the cash-up, in the order it handles them.
const QStringList& cashupMethods();

// The day-end review of a practice's local day and its cash-up, over the borrowed Store.
class DayEndStore {
public:
    explicit DayEndStore(Store& store) : _store(store) {}

    DayEndSummary dayEndSummary(Id practice, const QString& day);
    std::vector<DayEndRecord> dayEndRecords(Id practice, const QString& day, const DayEndSelection& selection);
    // The day's figures as a patient-free CSV in the Exports folder, replacing an earlier export of the day;
    // returns the path.
    QString exportDayEndCsv(Id practice, const QString& day);

    // Receipts less refunds per method; Cash also holds a closed day's float less withdrawals. May be negative.
    CashupAmounts cashupExpected(Id practice, const QString& day);
    // Closes the day for good: one row per method.
    void closeCashup(Id practice, const QString& day, const CashupClose& close);

private:
    void _requireReportDay(Id practice, const QString& day);

    Store& _store;
};

}  // namespace qb
