// Patient receipts applied to an invoice up to its open balance, and refunds of the unapplied rest.
#include "billing/billing_store.h"
#include "store/permissions.h"
#include "store/text_length.h"

#include <algorithm>

namespace qb {

namespace {

// Amounts run from 1 cent to 1,000,000,000 cents, which is 10,000,000.00. The method must match
// one of the three words exactly, so "cash" is refused. An empty payer or reference passes. The
// operation key may not be blank, but its length is taken untrimmed, as it is also stored and
// looked up.
bool validPayment(const PaymentDetails& p, const QString& method, const QString& reference, const QString& payer) {
    static const QStringList methods = {QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("EFT")};
    return p.amountCents >= 1 && p.amountCents <= 1'000'000'000 && methods.contains(method) &&
           lengthWithin(payer, 0, 120) && lengthWithin(reference, 0, 120) && !p.operationKey.trimmed().isEmpty() &&
           lengthWithin(p.operationKey, 1, 120);
}

// What of a receipt is neither applied to an invoice nor refunded.
const QString kUnappliedCredit = QStringLiteral(
    "r.amount_cents-(SELECT COALESCE(SUM(amount_cents),0) FROM receipt_allocations WHERE receipt_id=r.id)"
    "-(SELECT COALESCE(SUM(amount_cents),0) FROM refunds WHERE receipt_id=r.id)");

}  // namespace

// Stores a receipt, applies what the invoice can take and leaves the rest as unapplied credit for
// refundUnallocatedReceipt. With 50000 cents paid on a balance of 30000, 30000 is allocated and
// 20000 stays unapplied. A repeat with the same operation key returns the first receipt's id and
// writes nothing.
Id BillingStore::recordPayment(Id practice, Id file, const PaymentDetails& payment) {
    return _store.transaction([&] {
        Database& db = _store.database;
        _store.requirePermission(permission::finance, practice);
        // Text is trimmed before both the comparison and the insert, so a repeat that differs only
        // in outer blanks still matches the stored receipt.
        const QString method = payment.method.trimmed();
        const QString reference = payment.reference.trimmed();
        const QString payer =
            payment.payerName.trimmed().isEmpty() ? QStringLiteral("Patient") : payment.payerName.trimmed();
        // One reading of the clock, so the day and the instant never straddle midnight.
        const QString at = utcNow();
        const QString today = localDateOf(at);
        if (!validPayment(payment, method, reference, payer))
            throw UserError(QStringLiteral("Check payment amount, method and reference."));

        // The invoice is not compared: the same payment is the same receipt whichever invoice it names.
        if (const auto earlier =
                db.one(QStringLiteral("SELECT * FROM receipts WHERE operation_key=?"), {payment.operationKey})) {
            // These values pair by position with the column names below, so a field added to one
            // list needs its partner at the same place in the other. "Patient" here is the source,
            // which the insert below writes as a fixed word; the payer's name comes last.
            const Params asked = {practice, file, payment.amountCents, method, reference, "Patient", payer};
            const QStringList columns = {"practice",  "file",   "amount_cents", "method",
                                         "reference", "source", "payer_name"};
            for (qsizetype i = 0; i < columns.size(); ++i)
                if (earlier->value(columns[i]) != asked[i])
                    throw UserError(
                        QStringLiteral("This receipt request key was already used for different payment details."));
            // Returning here, ahead of the period check, lets a repeat get its receipt id even
            // when the month has been closed since the first request.
            return earlier->integer(QStringLiteral("id"));
        }

        requireAccountingPeriodOpen(practice, today);
        _store._requirePatient(practice, file);
        _ensureFinanceSettings(practice);
        // The number is read, used and stepped on within one transaction. If the settings hold 57,
        // this receipt becomes 57 and the next one 58.
        const std::int64_t number =
            db.scalar(QStringLiteral("SELECT next_receipt_number FROM practice_finance_settings WHERE practice=?"),
                      {practice})
                .integer();
        db.run(
            QStringLiteral("INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,"
                           "received_day,received_at,source,receipt_number,payer_name) "
                           "VALUES(?,?,?,?,?,?,?,?,'Patient',?,?)"),
            {practice, file, payment.amountCents, method, reference, payment.operationKey, today, at, number, payer});
        // Taken before the allocation and audit steps, since another insert would replace the last
        // row id.
        const Id receipt = db.lastInsertRowId();
        db.run(QStringLiteral("UPDATE practice_finance_settings SET next_receipt_number=? WHERE practice=?"),
               {number + 1, practice});

        // Only an issued invoice takes payments.
        if (!db.one(QStringLiteral("SELECT 1 FROM invoices WHERE id=? AND practice=? AND file=? AND state='Issued'"),
                    {payment.invoice, practice, file}))
            throw UserError(QStringLiteral("Invoice was not found for this patient."));
        // A balance of zero or less gives no allocation row, and the whole receipt then remains
        // unapplied credit.
        const std::int64_t applied = std::min(payment.amountCents, invoiceBalance(payment.invoice));
        if (applied > 0)
            db.run(QStringLiteral("INSERT INTO receipt_allocations(receipt_id,invoice_id,amount_cents) VALUES(?,?,?)"),
                   {receipt, payment.invoice, applied});
        _store._audit(practice, QStringLiteral("received"), QStringLiteral("receipt"), receipt);
        return receipt;
    });
}

// Pays back part or all of a receipt's unapplied credit. The operation key makes a repeat return
// the earlier refund's id, provided that the amount and the trimmed reason are the same.
Id BillingStore::refundUnallocatedReceipt(Id receipt, std::int64_t amountCents, const QString& reason,
                                          const QString& operationKey) {
    return _store.transaction([&] {
        Database& db = _store.database;
        // An unknown receipt is not refused yet, because the key lookup below comes first and can
        // still answer a repeat. The credit is read in the same transaction as the insert that
        // uses it up.
        const auto paid = db.one(
            QStringLiteral("SELECT r.practice, %1 AS unapplied FROM receipts r WHERE r.id=?").arg(kUnappliedCredit),
            {receipt});
        if (paid) _store.requirePermission(permission::finance, paid->integer(QStringLiteral("practice")));
        const QString trimmedReason = reason.trimmed();

        // A repeat names its refund by key alone, so finance is required on that refund's own practice too.
        if (const auto earlier = db.one(
                QStringLiteral("SELECT f.id, f.amount_cents, f.reason, r.practice FROM refunds f JOIN receipts r "
                               "ON r.id=f.receipt_id WHERE f.operation_key=?"),
                {operationKey})) {
            _store.requirePermission(permission::finance, earlier->integer(QStringLiteral("practice")));
            if (earlier->integer(QStringLiteral("amount_cents")) != amountCents ||
                earlier->text(QStringLiteral("reason")) != trimmedReason)
                throw UserError(QStringLiteral("Refund key reused with different details."));
            // A repeat has to leave before the credit check. After a refund of all 20000 unapplied
            // cents the credit is 0, and the same request would otherwise be refused as too large.
            return earlier->integer(QStringLiteral("id"));
        }
        if (!paid) throw UserError(QStringLiteral("Receipt not found."));

        const std::int64_t unapplied = paid->integer(QStringLiteral("unapplied"));
        // With 20000 cents unapplied, 20000 is accepted and 20001 is not. A reason made only of
        // blanks counts as empty.
        if (amountCents <= 0 || amountCents > unapplied || trimmedReason.isEmpty() || operationKey.isEmpty())
            throw UserError(QStringLiteral("Refund must be within unapplied receipt credit and include a reason."));
        const Id practice = paid->integer(QStringLiteral("practice"));
        const QString at = utcNow();
        const QString today = localDateOf(at);
        // The period tested is that of the refund's own day, not the receipt's, so money received
        // in a closed month can still be refunded in an open one.
        requireAccountingPeriodOpen(practice, today);
        db.run(
            QStringLiteral("INSERT INTO refunds(receipt_id,amount_cents,reason,operation_key,refunded_at,refunded_on) "
                           "VALUES(?,?,?,?,?,?)"),
            {receipt, amountCents, trimmedReason, operationKey, at, today});
        const Id id = db.lastInsertRowId();
        _store._audit(practice, QStringLiteral("refunded"), QStringLiteral("refund"), id);
        return id;
    });
}

// The inner query works out the credit as a column so that the outer one can filter on it.
// Receipts that are fully applied or refunded drop out: 50000 received, 30000 applied and 20000
// refunded leaves 0. The highest id comes first.
Rows BillingStore::refundCandidates(Id practice, Id file) {
    return _store.database.rows(QStringLiteral("SELECT * FROM (SELECT r.id, r.amount_cents, r.reference, r.payer_name, "
                                               "%1 AS unapplied_cents FROM receipts r WHERE r.practice=? AND r.file=?) "
                                               "WHERE unapplied_cents>0 ORDER BY id DESC")
                                    .arg(kUnappliedCredit),
                                {practice, file});
}

}  // namespace qb
