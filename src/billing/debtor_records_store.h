#pragma once

#include "store/store.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace qb {

// An instalment schedule agreed for an issued invoice; texts arrive as typed.
struct PaymentArrangementDetails {
    std::int64_t totalCents = 0;
    std::int64_t installmentCount = 0;
    // YYYY-MM-DD, not trimmed.
    QString firstDueDay{};
    std::int64_t cadenceDays = 0;
    QString agreementEvidence{};
};

// A contested part of an invoice's patient share; texts arrive as typed.
struct DebtorDisputeDetails {
    Id invoice = 0;
    std::int64_t amountCents = 0;
    QString reason{};
    QString owner{};
    QString nextAction{};
    // YYYY-MM-DD, not trimmed.
    QString nextActionOn{};
    // A promised payment: both or neither.
    std::optional<QString> promiseDay{};
    std::optional<std::int64_t> promiseAmountCents{};
};

// What the practice records of its debtors beside the ledger: write-offs that a second administrator decides,
// instalment arrangements and disputes. Requests, decisions and arrangements are never changed once written.
class DebtorRecordsStore {
public:
    explicit DebtorRecordsStore(Store& store) : _store(store) {}

    // --- write-offs: only an approved request lowers the balance ---
    // Newest first, each with its decision's columns (empty while pending).
    Rows debtorWriteoffRequests(Id practice, Id invoice);
    Id requestDebtorWriteoff(Id practice, Id invoice, std::int64_t amountCents, const QString& reason,
                             const QString& evidence);
    void decideDebtorWriteoff(Id practice, Id request, bool approve, const QString& evidence);

    // --- payment arrangements: follow-up evidence that changes no money ---
    // Newest first, each with its cancellation's columns (empty while active).
    Rows debtorPaymentArrangements(Id practice, Id invoice);
    Id recordDebtorPaymentArrangement(Id practice, Id invoice, const PaymentArrangementDetails& arrangement);
    void cancelDebtorPaymentArrangement(Id practice, Id arrangement, const QString& evidence);

    // --- disputes: an open one takes its amount out of the patient's share ---
    // Every status, newest first.
    Rows debtorDisputes(Id practice, Id invoice);
    Id recordDebtorDispute(Id practice, const DebtorDisputeDetails& dispute);
    void resolveDebtorDispute(Id practice, Id dispute, const QString& evidence);

private:
    // The invoice's row when it is an issued invoice of the practice.
    std::optional<Row> _issuedInvoice(Id practice, Id invoice);
    // The patient's part of the invoice's open balance as at today.
    std::int64_t _patientShareToday(Id invoice);

    Store& _store;
};

}  // namespace qb
