// The account ledger of a patient file, read from its postings, and the statement PDF made from it.
#include "billing/billing_store.h"
#include "billing/statement_store.h"
#include "store/clock.h"
#include "store/money_text.h"
#include "store/permissions.h"

#include <algorithm>

namespace qb {

namespace {

// The six sources of the ledger. Documents carry their lines' subtotal and tax rate, so that their totals are
// rounded by the one tax rule; the rest carry their amount with a rate of 0. sign turns each into the account's
// direction, and source and row keep rows equal in instant and kind in their source's order.
const QString kLedger = QStringLiteral(R"(
SELECT 'Invoice' AS kind, i.number AS reference, i.issued_at AS occurred_at,
       (SELECT COALESCE(SUM(l.units*l.unit_cents),0) FROM invoice_lines l WHERE l.invoice_id=i.id) AS base,
       i.tax_rate_basis_points AS rate, 1 AS sign, '' AS payer, 1 AS source, i.id AS row
  FROM invoices i WHERE i.practice=?1 AND i.file=?2 AND i.state='Issued'
UNION ALL
SELECT 'Credit note', c.number, c.issued_at,
       (SELECT COALESCE(SUM(l.units*l.unit_cents),0) FROM credit_note_lines l WHERE l.credit_note_id=c.id),
       c.tax_rate_basis_points, -1, '', 2, c.id
  FROM credit_notes c WHERE c.practice=?1 AND c.file=?2
UNION ALL
SELECT 'Receipt', r.id, r.received_at, r.amount_cents, 0, -1, r.payer_name, 3, r.id
  FROM receipts r WHERE r.practice=?1 AND r.file=?2
UNION ALL
SELECT 'Receipt', r.reference, r.received_at, a.amount_cents, 0, -1, r.payer_name, 4, r.id
  FROM receipt_allocations a JOIN receipts r ON r.id=a.receipt_id JOIN invoices i ON i.id=a.invoice_id
 WHERE r.practice=?1 AND r.file IS NULL AND i.practice=?1 AND i.file=?2
UNION ALL
SELECT 'Authorised claim adjustment', j.scheme_reference, j.recorded_at, j.amount_cents, 0, -1, c.scheme, 5, j.id
  FROM claim_adjustments j JOIN claims c ON c.id=j.claim_id WHERE c.practice=?1 AND c.file=?2
UNION ALL
SELECT 'Refund', f.id, f.refunded_at, f.amount_cents, 0, 1, r.payer_name, 6, f.id
  FROM refunds f JOIN receipts r ON r.id=f.receipt_id WHERE r.practice=?1 AND r.file=?2
ORDER BY occurred_at, kind, source, row)");

// The order of the parts follows the heading line in exportStatementPdf. The date is the first ten
// characters of the stored instant, so 2024-05-03T08:15:00Z prints as 2024-05-03. With an empty
// payer the two separators meet and leave four spaces before the amount.
QString statementLine(const Row& row) {
    return row.text(QStringLiteral("occurred_at")).left(10) + QStringLiteral("  ") + row.text(QStringLiteral("kind")) +
           QLatin1Char(' ') + row.text(QStringLiteral("reference")) + QStringLiteral("  ") +
           row.text(QStringLiteral("payer")) + QStringLiteral("  ") +
           plainRands(row.integer(QStringLiteral("amount_cents")));
}

}  // namespace

// Runs the ledger query and reduces its postings to the five columns callers see: base, rate and
// sign are merged into amount_cents, while source and row serve the sorting only and are dropped.
Rows StatementStore::statement(Id practice, Id file) {
    _store.requirePermission(permission::finance, practice);
    // Built on the first call and shared by the rows of later calls. Names and values are paired
    // by position, so a change of order here needs the same change where the values are listed
    // below.
    static const auto columns = std::make_shared<const QStringList>(
        QStringList{QStringLiteral("kind"), QStringLiteral("reference"), QStringLiteral("occurred_at"),
                    QStringLiteral("amount_cents"), QStringLiteral("payer")});
    Rows ledger;
    // A receipt tied to the file counts in full, while one tied to no file counts only through its
    // allocations to this file's invoices. The two conditions exclude each other, so no receipt
    // enters by both branches. Refunds are taken only for receipts tied to the file.
    for (const Row& posting : _store.database.rows(kLedger, {practice, file})) {
        // Tax is added to the unsigned base and the sign applied afterwards, so a credit note
        // rounds exactly like an invoice with the same lines. A credit note of 10000 cents at 1500
        // basis points becomes 11500 and then -11500.
        const std::int64_t amount =
            checkedProduct(posting.integer(QStringLiteral("sign")),
                           withTax(posting.integer(QStringLiteral("base")), posting.integer(QStringLiteral("rate"))));
        ledger.emplace_back(columns, std::vector<Value>{posting.value(QStringLiteral("kind")),
                                                        posting.value(QStringLiteral("reference")),
                                                        posting.value(QStringLiteral("occurred_at")), Value(amount),
                                                        posting.value(QStringLiteral("payer"))});
    }
    return ledger;
}

QString StatementStore::exportStatementPdf(Id practice, Id file, Id recipientFile) {
    _store.requirePermission(permission::finance, practice);
    Database& db = _store.database;
    const QString nameSql = QStringLiteral("SELECT name FROM patients WHERE practice=? AND file=?");
    const Value holder = db.scalar(nameSql, {practice, file});
    const Value recipient = db.scalar(nameSql, {practice, recipientFile});
    // The name lookups double as the existence check: both files must belong to this practice.
    // When the holder is also the recipient, both lookups give the same name.
    if (holder.isNull() || recipient.isNull())
        throw UserError(QStringLiteral("Patient or statement recipient was not found."));
    // Taken once, so that the authority check, the printed date and the file name agree even if
    // midnight passes during the export.
    const QString today = localToday();
    // The holder needs no authority for the own statement. For another patient one match is
    // enough, since the same recipient may hold several authorities active today. The check comes
    // before the ledger is read, so a refused recipient leaves nothing built or written.
    if (recipientFile != file) {
        const Rows active = authorisedStatementRecipients(practice, file, today);
        if (std::none_of(active.begin(), active.end(), [&](const Row& authority) {
                return authority.integer(QStringLiteral("recipient_file")) == recipientFile;
            }))
            throw UserError(QStringLiteral("An active, evidenced statement authority is required for this recipient."));
    }
    const Rows ledger = statement(practice, file);

    QStringList lines{QStringLiteral("QUILLBROOK ACCOUNT STATEMENT"),
                      QStringLiteral("Generated: ") + today,
                      QStringLiteral("Account: %1 \u00b7 file #%2").arg(holder.text()).arg(file),
                      QStringLiteral("Prepared for: %1 \u00b7 file #%2").arg(recipient.text()).arg(recipientFile),
                      QString(),
                      QStringLiteral("DATE  TYPE / REFERENCE  PAYER  AMOUNT")};
    // An account without postings still gets a statement, with this line and a closing balance of
    // zero.
    if (ledger.empty()) lines << QStringLiteral("No account activity.");
    std::int64_t closing = 0;
    for (const Row& row : ledger) {
        lines << statementLine(row);
        // Amounts are already signed, so plain addition gives the balance: an invoice of 11500 and
        // a receipt of -5000 leave 6500 owed, and a negative result means that the account is in
        // credit.
        closing = checkedSum(closing, row.integer(QStringLiteral("amount_cents")));
    }
    lines << QString() << QStringLiteral("Closing account balance: ") + plainRands(closing) << QString()
          << QStringLiteral("Generated from the local account ledger. Contact the practice to query this statement.");
    const QString path =
        BillingStore::_savePdf(QStringLiteral("statement-%1-%2-%3.pdf").arg(practice).arg(file).arg(today), lines);
    // Recorded once the file is written; the only write.
    _store._audit(practice, QStringLiteral("exported"), QStringLiteral("patient-statement"), file);
    return path;
}

}  // namespace qb
