#pragma once

#include "store/store.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace qb {

// Tax on a subtotal at a rate in basis points, half a cent rounding up: (subtotal × rate + 5000) ÷ 10000.
std::int64_t taxCents(std::int64_t subtotalCents, std::int64_t rateBasisPoints);

// An invoice's open balance as at a day, split by who is expected to pay it. The first three add up to the
// balance (a negative balance counting as 0).
struct InvoiceResponsibility {
    std::int64_t schemeCents = 0;
    std::int64_t patientCents = 0;
    // Not yet attributable to either party; includes the disputed part.
    std::int64_t reviewCents = 0;
    // The part of the patient's share that the patient disputes; absent when the claim was made after the day.
    std::optional<std::int64_t> disputedCents;
};

// What the practice setup screen saves of a practice's finance settings; texts arrive as typed.
struct PracticeFinanceSettings {
    QString invoicePrefix{};
    std::int64_t nextInvoiceNumber = 1;
    QString bankName{};
    QString bankAccountName{};
    QString bankAccountNumber{};
    QString bankBranchCode{};
    std::int64_t defaultFeeCents = 0;
    bool taxRegistered = false;
    std::int64_t taxRateBasisPoints = 0;
    std::int64_t paymentTermsDays = 30;
};

// The billing operations, over the borrowed Store. Balances are never stored: every figure is computed from the
// posting tables when it is read.
class BillingStore {
public:
    explicit BillingStore(Store& store) : _store(store) {}

    // --- money rules and balances (read only; inside a caller's transaction they see its rows) ---
    std::int64_t invoiceTotal(Id invoice);
    // 0 for an unknown credit note.
    std::int64_t creditNoteTotal(Id creditNote);
    // May be negative.
    std::int64_t invoiceBalance(Id invoice);
    // As at the end of the day (YYYY-MM-DD); may be negative.
    std::int64_t invoiceBalanceAsAt(Id invoice, const QString& day);
    InvoiceResponsibility invoiceResponsibilityAsAt(Id invoice, const QString& day);

    // --- practice finance settings ---
    // The practice's whole settings row, made with the defaults when missing.
    Row practiceFinanceSettings(Id practice);
    void savePracticeFinanceSettings(Id practice, const PracticeFinanceSettings& settings);

    // --- accounting-period locks ---
    // Needs no permission and writes nothing, so every write that books money can ask inside its transaction.
    bool accountingPeriodIsClosed(Id practice, const QString& day);
    void requireAccountingPeriodOpen(Id practice, const QString& day);
    // Newest period first.
    Rows accountingPeriodLocks(Id practice);
    Id closeAccountingPeriod(Id practice, const QString& period, const QString& evidence);

private:
    // The open balance, restricted to postings on or before the day when one is given.
    std::int64_t _balance(Id invoice, const std::optional<QString>& day);
    void _ensureFinanceSettings(Id practice);

    Store& _store;
};

}  // namespace qb
