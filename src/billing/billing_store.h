#pragma once

#include "billing/csv_writer.h"
#include "store/store.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qb {

// Tax on a subtotal at a rate in basis points, half a cent rounding up: (subtotal × rate + 5000) ÷ 10000.
std::int64_t taxCents(std::int64_t subtotalCents, std::int64_t rateBasisPoints);
// An invoice's or credit note's total: its lines' subtotal plus tax at its own rate.
std::int64_t withTax(std::int64_t subtotalCents, std::int64_t rateBasisPoints);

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

// An invoice's balance as at a day and its split.
struct InvoiceBalance {
    std::int64_t balanceCents = 0;
    InvoiceResponsibility split{};
};

struct BalanceParts;

// The units to credit per invoice line id.
using CreditUnits = std::map<Id, std::int64_t>;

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

// A visit's code to price from the practice's tariffs. A visit carries no discipline, payer, plan or modifier.
struct FeeScheduleQuery {
    QString system{};
    QString code{};
    QString serviceDay{};
    // The visit the rate review names when no single tariff fits.
    std::optional<Id> encounter{};
    QString practitioner{};
};

// The tariff chosen for a visit and the price computed from it.
struct FeeScheduleSelection {
    Id tariffId = 0;
    QString description{};
    std::int64_t amountCents = 0;
    // "<system>:<code> · <valid_from>"
    QString rule{};
};

// One price period of a procedure code; texts arrive as typed, valid-to as nothing when open-ended.
struct TariffDetails {
    QString system{};
    QString code{};
    QString description{};
    std::int64_t amountCents = 0;
    QString validFrom{};
    std::optional<QString> validTo{};
    QString discipline{};
    QString practitioner{};
    QString payer{};
    QString plan{};
    QString modifier{};
};

// A patient's payment against one of their issued invoices; texts arrive as typed.
struct PaymentDetails {
    std::int64_t amountCents = 0;
    // "Cash", "Card" or "EFT"
    QString method{};
    QString reference{};
    Id invoice = 0;
    // The caller's key: a repeat of the same payment returns the first receipt.
    QString operationKey{};
    // "Patient" when blank.
    QString payerName{};
};

// One billable line as the visit dialog sends it.
struct ServiceLine {
    QString description{};
    std::int64_t units = 1;
    std::int64_t unitCents = 0;
};

// A medicine billed on a line; the member amount is the part of the line the patient pays.
struct MedicineInvoiceDetails {
    QString name{};
    QString quantity{};
    QString dosage{};
    std::int64_t memberAmountCents = 0;
};

// Medicine details by the position of their line in the list of service lines (0 for the first).
using MedicineByLine = std::map<int, MedicineInvoiceDetails>;

// The codes a draft save applies to every one of its lines; texts arrive as typed.
struct InvoiceLineCodes {
    QString system{};
    QString code{};
    QString diagnosisCode{};
    QString overrideReason{};
    QString nappiCode{};
};

// One issued invoice with money owing at the end of the as-at day: how long past its due day, and who owes it.
struct AgeingRow {
    Id invoiceId = 0;
    Id file = 0;
    QString patient{};
    std::int64_t number = 0;
    QString prefixSnapshot{};
    QString issuedDay{};
    // The day the age counts from.
    QString dueDay{};
    QString ageBasis{};
    // Calendar days past the due day, 0 to 365,000.
    std::int64_t ageDays = 0;
    QString bucket{};
    std::int64_t balanceCents = 0;
    std::int64_t schemeBalanceCents = 0;
    std::int64_t patientBalanceCents = 0;
    // Includes the disputed amount.
    std::int64_t reviewBalanceCents = 0;
    std::int64_t disputedCents = 0;
};

struct InvoicePreview {
    Row invoice;
    // By id.
    Rows lines;
    std::int64_t totalCents = 0;
    QString state;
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
    // Every invoice of a patient's file in one read, by invoice id: what invoiceBalance gives for each.
    std::unordered_map<Id, std::int64_t> patientInvoiceBalances(Id practice, Id file);
    // What invoiceBalanceAsAt and invoiceResponsibilityAsAt give for each.
    std::unordered_map<Id, InvoiceBalance> patientInvoiceBalancesAsAt(Id practice, Id file, const QString& day);

    // --- debtors ageing (read only) ---
    // Every as-at read refuses a day that is not YYYY-MM-DD.
    static void requireAgeingDay(const QString& day);
    // The practice's issued invoices with a positive balance as at the end of the day, by issue instant and number.
    std::vector<AgeingRow> invoiceAging(Id practice, const QString& day);
    // The one invoice's row of that ageing, read by itself; none when the ageing has no row for it.
    std::optional<AgeingRow> invoiceAgingRow(Id practice, Id invoice, const QString& day);
    // The whole ageing as at the day in the Exports folder, replacing an earlier export of that day; returns the path.
    QString exportInvoiceAgingCsv(Id practice, const QString& day);

    // --- practice finance settings ---
    // The practice's whole settings row, made with the defaults when missing.
    Row practiceFinanceSettings(Id practice);
    void savePracticeFinanceSettings(Id practice, const PracticeFinanceSettings& settings);

    // --- fee schedules and tariffs ---
    std::int64_t defaultFeeForBilling(Id practice);
    // Opens no transaction: the rate review left by a refusal is committed before the refusal, so callers never
    // wrap it in one.
    FeeScheduleSelection selectFeeSchedule(Id practice, const FeeScheduleQuery& query);
    Id overrideVisitPrice(Id encounter, std::int64_t originalCents, std::int64_t overrideCents, const QString& reason);
    Id saveTariff(Id practice, const TariffDetails& tariff);

    // --- invoices ---
    // Replaces the lines of the visit's draft, or starts the draft.
    Id saveDraftInvoice(Id encounter, const std::vector<ServiceLine>& lines, const MedicineByLine& medicines = {},
                        const InvoiceLineCodes& codes = {});
    InvoicePreview previewInvoice(Id invoice);
    // Every sentence that stands in the way of issue, in rule order; empty when the invoice may be issued.
    QStringList validateInvoiceForIssue(Id invoice);
    // Returns the invoice number; issuing an issued invoice again returns its number and writes nothing.
    std::int64_t issueDraftInvoice(Id invoice);
    // Two transactions: the draft stays saved when its issue is refused, so never call it inside a transaction.
    std::int64_t issuePrivateInvoice(Id encounter, const std::vector<ServiceLine>& lines,
                                     const MedicineByLine& medicines = {}, const InvoiceLineCodes& codes = {});
    // Draft or issued.
    std::optional<Row> invoiceForEncounter(Id encounter);
    Rows invoiceLines(Id invoice);
    // Issued invoices only, highest number first.
    Rows invoicesForPatient(Id practice, Id file);
    // Signed visits without any invoice, by service day and visit.
    Rows billingQueue(Id practice);

    // --- receipts and refunds ---
    // Applies the payment to the invoice up to its open balance; the rest stays on the receipt as unapplied credit.
    Id recordPayment(Id practice, Id file, const PaymentDetails& payment);
    Id refundUnallocatedReceipt(Id receipt, std::int64_t amountCents, const QString& reason,
                                const QString& operationKey);
    // The patient's receipts with unapplied credit (unapplied_cents), newest first. No permission of its own: the
    // refund tool opens from the finance screen's account view, which has required finance on the practice.
    Rows refundCandidates(Id practice, Id file);

    // --- accounting-period locks ---
    // Needs no permission and writes nothing, so every write that books money can ask inside its transaction.
    bool accountingPeriodIsClosed(Id practice, const QString& day);
    void requireAccountingPeriodOpen(Id practice, const QString& day);
    // Newest period first.
    Rows accountingPeriodLocks(Id practice);
    Id closeAccountingPeriod(Id practice, const QString& period, const QString& evidence);

    // --- credit notes ---
    // The line's units less those already credited; 0 for an unknown line, without a permission check.
    std::int64_t availableCreditUnits(Id invoiceLine);
    // Credits units of the invoice's lines, in line id order; returns the credit note's id (its per-practice
    // number is what documents print).
    Id issueCreditNote(Id practice, Id file, Id invoice, const QString& reason, const CreditUnits& units);
    // The patient's credit notes, highest number first.
    Rows creditNotesForPatient(Id practice, Id file);

    // --- invoice and credit-note documents: each completes with the saved file's path ---
    QString exportInvoicePdf(Id invoice);
    QString exportCreditNotePdf(Id creditNote);

    // --- documents and exports (no permission: every caller requires "finance" before it builds the content) ---
    // Saves the lines as a PDF under the file name in the data folder's Documents folder, replacing an earlier file
    // of that name whole; returns the full path.
    static QString _savePdf(const QString& fileName, const QStringList& lines);
    // Saves the rows as CSV in the data folder's Exports folder likewise.
    static QString _saveCsv(const QString& fileName, const std::vector<CsvRow>& rows);

private:
    // The open balance, restricted to postings on or before the day when one is given.
    std::int64_t _balance(Id invoice, const std::optional<QString>& day);
    // What that balance is made of, after requiring finance on the invoice's practice.
    BalanceParts _balanceParts(Id invoice, const std::optional<QString>& day);
    Rows _patientPartRows(Id practice, Id file, const std::optional<QString>& day);
    void _ensureFinanceSettings(Id practice);
    // The practice of an encounter, after requiring finance on it; none when there is no such encounter.
    std::optional<Id> _encounterPractice(Id encounter);
    // The invoice row with finance required on its practice; none when there is no such invoice.
    std::optional<Row> _invoice(Id invoice);

    Store& _store;
};

}  // namespace qb
