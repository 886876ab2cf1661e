// Each practice's one row of invoice numbering, bank details, default fee, tax and payment terms.
#include "billing/billing_store.h"
#include "store/permissions.h"
#include "store/text_length.h"

namespace qb {

namespace {

// Ranges include both ends. The tax rate is in basis points, so 1'500 means 15% and the cap of
// 10'000 is 100%. A fee, tax rate or payment term of 0 passes, while the next invoice number
// starts at 1.
bool withinLimits(const PracticeFinanceSettings& s) {
    // The bank texts are measured as typed, before trimming; the prefix after.
    return lengthWithin(s.invoicePrefix.trimmed(), 0, 20) && s.nextInvoiceNumber >= 1 &&
           lengthWithin(s.bankName, 0, 100) && lengthWithin(s.bankAccountName, 0, 100) &&
           lengthWithin(s.bankAccountNumber, 0, 64) && lengthWithin(s.bankBranchCode, 0, 32) &&
           s.defaultFeeCents >= 0 && s.defaultFeeCents <= 100'000'000 && s.taxRateBasisPoints >= 0 &&
           s.taxRateBasisPoints <= 10'000 && s.paymentTermsDays >= 0 && s.paymentTermsDays <= 365;
}

}  // namespace

// Creates the practice's row when it has none. A repeated call leaves an existing row as it is, so
// callers may run it before each read.
void BillingStore::_ensureFinanceSettings(Id practice) {
    // A default row carries no audit event.
    _store.database.run(QStringLiteral("INSERT OR IGNORE INTO practice_finance_settings(practice) VALUES(?)"),
                        {practice});
}

// This read can write, because a practice without settings gets its default row first; both steps
// share one transaction.
Row BillingStore::practiceFinanceSettings(Id practice) {
    return _store.transaction([&] {
        _store.requirePermission(permission::practiceManage, practice);
        _ensureFinanceSettings(practice);
        // The dereference relies on the call above: once the row is ensured, this select has one
        // to find.
        return *_store.database.one(QStringLiteral("SELECT * FROM practice_finance_settings WHERE practice=?"),
                                    {practice});
    });
}

// Replaces every editable setting at once, so a caller must pass the values it wants kept as well
// as those it changes. Permission comes first, then the limits, then the check against issued
// numbers.
void BillingStore::savePracticeFinanceSettings(Id practice, const PracticeFinanceSettings& settings) {
    _store.transaction([&] {
        _store.requirePermission(permission::practiceManage, practice);
        if (!withinLimits(settings))
            throw UserError(QStringLiteral("Check the invoice sequence, bank details, fee and tax rate."));
        // Drafts carry minus their encounter id and never count.
        const std::int64_t highestIssued =
            _store.database
                .scalar(QStringLiteral("SELECT COALESCE(MAX(number),0) FROM invoices WHERE practice=? AND number>0"),
                        {practice})
                .integer();
        // With 41 as the highest issued number, 41 is refused and 42 accepted. A practice that has
        // issued nothing gets 0 from COALESCE, so any start from 1 passes. Gaps are allowed, reuse
        // is not.
        if (highestIssued >= settings.nextInvoiceNumber)
            throw UserError(QStringLiteral("Next invoice number must be higher than all issued invoice numbers."));
        // next_receipt_number belongs to the receipts and is never edited here.
        _store.database.run(
            QStringLiteral(
                "INSERT INTO practice_finance_settings(practice,invoice_prefix,next_invoice_number,bank_name,"
                "bank_account_name,bank_account_number,bank_branch_code,default_fee_cents,tax_registered,"
                "tax_rate_basis_points,payment_terms_days) VALUES(?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(practice) DO "
                "UPDATE "
                "SET invoice_prefix=excluded.invoice_prefix,next_invoice_number=excluded.next_invoice_number,"
                "bank_name=excluded.bank_name,bank_account_name=excluded.bank_account_name,"
                "bank_account_number=excluded.bank_account_number,bank_branch_code=excluded.bank_branch_code,"
                "default_fee_cents=excluded.default_fee_cents,tax_registered=excluded.tax_registered,"
                "tax_rate_basis_points=excluded.tax_rate_basis_points,payment_terms_days=excluded.payment_terms_days"),
            {practice, settings.invoicePrefix.trimmed(), settings.nextInvoiceNumber, settings.bankName.trimmed(),
             settings.bankAccountName.trimmed(), settings.bankAccountNumber.trimmed(),
             settings.bankBranchCode.trimmed(), settings.defaultFeeCents, settings.taxRegistered,
             settings.taxRateBasisPoints, settings.paymentTermsDays});
        // Audited inside the transaction, so the change and its event are stored together or not
        // at all.
        _store._audit(practice, QStringLiteral("updated"), QStringLiteral("practice-finance-settings"));
    });
}

}  // namespace qb
