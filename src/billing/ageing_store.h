#pragma once

#include "billing/billing_store.h"
#include "store/store.h"

#include <QString>

namespace qb {

// The issue day of an issued invoice row: issued_on, or the local date of the issue instant when it is empty.
QString invoiceIssueDay(const Row& invoice);
// The same from the invoice's issued_on and issued_at.
QString invoiceIssueDay(const QString& issuedOn, const QString& issuedAt);

// The records behind one row of the debtors ageing, as they stood at the end of the as-at day.
struct AgeingEvidence {
    // The whole invoices row.
    Row invoice{};
    QString onDay{};
    std::int64_t balanceCents = 0;
    InvoiceResponsibility responsibility{};
    // Every line of the invoice, by id.
    Rows lines{};
    // amount_cents, received_day, source, payer_name, method, reference, receipt_number; by received day and receipt.
    Rows allocations{};
    // Every credit_notes column and total_cents, counted by the UTC date of issue.
    Rows credits{};
    // amount_cents, scheme_reference, evidence, recorded_by, recorded_at.
    Rows adjustments{};
    // Every claim_lines column with as_at_decision, as_at_approved_cents and as_at_patient_due_cents.
    Rows claimLines{};
    Rows disputes{};
    // The decision's status, decision_evidence, decided_by and decided_on are null unless decided by the day.
    Rows writeoffs{};
};

// The debtor work that starts from an ageing row: its evidence and its payment reminder.
class AgeingStore {
public:
    explicit AgeingStore(Store& store) : _store(store) {}

    AgeingEvidence invoiceAgingEvidence(Id practice, Id invoice, const QString& day);
    // Saves the one-page reminder of an overdue, confirmed patient share for today and records it; at most one a
    // day per invoice. Returns the saved file's path.
    QString prepareDebtorCollectionReminderPdf(Id practice, Id invoice, const QString& day);

private:
    Store& _store;
};

}  // namespace qb
