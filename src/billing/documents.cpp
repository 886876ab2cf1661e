// The invoice and credit-note documents, composed from the stored, immutable records only, so printing one
// twice gives the same text.
#include "billing/billing_store.h"
#include "store/money_text.h"
#include "store/permissions.h"

namespace qb {

namespace {

// Basis points as a percentage, the shortest decimal with at least one decimal place: 1500 "15.0", 725 "7.25".
QString ratePercent(std::int64_t basisPoints) {
    // The remainder holds the two decimal places: 725 splits into a whole part of 7 and a
    // remainder of 25.
    const std::int64_t hundredths = basisPoints % 100;
    const QString whole = QString::number(basisPoints / 100);
    // A remainder ending in zero needs one decimal only: 1550 leaves 50 and gives "15.5", and 1500
    // leaves 0 and gives "15.0".
    if (hundredths % 10 == 0) return whole + QLatin1Char('.') + QString::number(hundredths / 10);
    // The padding to two digits matters for small remainders: 1505 leaves 5 and must read "15.05",
    // not "15.5".
    return whole + QStringLiteral(".%1").arg(hundredths, 2, 10, QLatin1Char('0'));
}

// The date part of the UTC issue instant, which for an invoice can differ from its local issue day.
QString issueDate(const Row& record) { return record.text(QStringLiteral("issued_at")).left(10); }

// Drops the label together with an empty value, so an optional field leaves no bare label behind.
// An empty label prints the value alone, as the address line does.
void addWhenSet(QStringList& lines, const QString& label, const QString& value) {
    if (!value.isEmpty()) lines << label + value;
}

// The heading names the currency, which is why the item lines print plain amounts without the R
// that the totals carry.
const QString kInvoiceHeading =
    QStringLiteral("DESCRIPTION                         QTY       UNIT (ZAR)       TOTAL (ZAR)");

}  // namespace

// Builds the document as a list of text lines, top to bottom, and returns what _savePdf gives for
// it. Prefix, branch, practitioner and tax rate come from the invoice row; patient, practice and
// bank details are read from their own tables.
QString BillingStore::exportInvoicePdf(Id invoice) {
    Database& db = _store.database;
    // The joins are inner, so an invoice without a matching patient, practice or encounter row is
    // reported as not found, just like one that is not Issued.
    const auto found = db.one(
        QStringLiteral("SELECT i.practice, i.number, i.prefix_snapshot, i.tax_rate_basis_points, i.issued_at, "
                       "i.branch_name, i.practitioner, i.practitioner_registration, p.name AS patient_name, "
                       "p.address, r.name AS practice_name, e.service_day FROM invoices i "
                       "JOIN patients p ON p.practice=i.practice AND p.file=i.file JOIN practices r ON r.id=i.practice "
                       "JOIN encounters e ON e.id=i.encounter_id WHERE i.id=? AND i.state='Issued'"),
        {invoice});
    // A missing record is refused before the permission is checked.
    if (!found) throw UserError(QStringLiteral("Issued invoice was not found."));
    const Row& record = *found;
    // The caller passes only an invoice id, so the practice to check the permission against is
    // known only once the record is loaded.
    const Id practice = record.integer(QStringLiteral("practice"));
    _store.requirePermission(permission::finance, practice);

    const Rows items = db.rows(QStringLiteral("SELECT description, units, unit_cents, medicine_name, "
                                              "medicine_quantity, medicine_dosage, member_amount_cents, nappi_code "
                                              "FROM invoice_lines WHERE invoice_id=? ORDER BY id"),
                               {invoice});
    // The subtotal is before tax and is added up from the lines with checked arithmetic, so an
    // overflow is refused and not printed as a wrapped figure.
    std::int64_t subtotal = 0;
    for (const Row& item : items)
        subtotal = checkedSum(subtotal, checkedProduct(item.integer(QStringLiteral("units")),
                                                       item.integer(QStringLiteral("unit_cents"))));
    // The total comes from invoiceTotal, and the tax line below is the difference from the
    // subtotal, so the three printed figures add up. A total of 11500 cents over a subtotal of
    // 10000 shows 1500 as tax.
    const std::int64_t total = invoiceTotal(invoice);
    const std::int64_t rate = record.integer(QStringLiteral("tax_rate_basis_points"));
    const auto bank = db.one(QStringLiteral("SELECT bank_name, bank_account_name, bank_account_number, "
                                            "bank_branch_code FROM practice_finance_settings WHERE practice=?"),
                             {practice});
    // Gives an empty string when the practice has no settings row, which makes each bank line
    // below drop out. The column must be one of the four selected above.
    const auto bankText = [&](const char* column) { return bank ? bank->text(QLatin1String(column)) : QString(); };

    // A rate of 0 selects the plain INVOICE title, and the tax line further down is left out on
    // the same condition. The invoice number follows the stored prefix directly, so a separator
    // has to be part of the prefix.
    QStringList lines = {record.text(QStringLiteral("practice_name")),
                         rate == 0 ? QStringLiteral("INVOICE") : QStringLiteral("TAX INVOICE"),
                         QStringLiteral("Invoice: ") + record.text(QStringLiteral("prefix_snapshot")) +
                             record.text(QStringLiteral("number")),
                         QStringLiteral("Issued: ") + issueDate(record),
                         QStringLiteral("Service date: ") + record.text(QStringLiteral("service_day")),
                         QString(),
                         QStringLiteral("Bill to: ") + record.text(QStringLiteral("patient_name"))};
    addWhenSet(lines, QString(), record.text(QStringLiteral("address")));
    lines << QStringLiteral("Branch: ") + record.text(QStringLiteral("branch_name"))
          << QStringLiteral("Rendering practitioner: ") + record.text(QStringLiteral("practitioner"));
    addWhenSet(lines, QStringLiteral("Registration: "), record.text(QStringLiteral("practitioner_registration")));
    lines << QString() << kInvoiceHeading;
    // Each line total is the same product that went into the subtotal, so the printed lines add up
    // to it.
    for (const Row& item : items) {
        const std::int64_t units = item.integer(QStringLiteral("units"));
        const std::int64_t unitCents = item.integer(QStringLiteral("unit_cents"));
        lines << item.text(QStringLiteral("description")) + QStringLiteral("  x") + QString::number(units) +
                     QStringLiteral("  ") + plainAmount(unitCents) + QStringLiteral("  ") +
                     plainAmount(checkedProduct(units, unitCents));
    }
    // Medicine details follow all the service lines.
    for (const Row& item : items) {
        // The medicine name alone decides whether a line has medicine details; the other medicine
        // columns are ignored when it is empty.
        if (item.text(QStringLiteral("medicine_name")).isEmpty()) continue;
        // The member amount is shown for information and is not part of the subtotal, which counts
        // only units times unit price.
        QString medicine = QStringLiteral("Medicine: ") + item.text(QStringLiteral("medicine_name")) +
                           QStringLiteral(" \u00b7 Qty ") + item.text(QStringLiteral("medicine_quantity")) +
                           QStringLiteral(" \u00b7 Dosage ") + item.text(QStringLiteral("medicine_dosage")) +
                           QStringLiteral(" \u00b7 Member amount R") +
                           plainAmount(item.integer(QStringLiteral("member_amount_cents")));
        if (const QString nappi = item.text(QStringLiteral("nappi_code")); !nappi.isEmpty())
            medicine += QStringLiteral(" \u00b7 NAPPI ") + nappi;
        lines << medicine;
    }
    lines << QString() << QStringLiteral("Subtotal: R") + plainAmount(subtotal);
    if (rate > 0)
        lines << QStringLiteral("Tax ") + ratePercent(rate) + QStringLiteral("%: R") + plainAmount(total - subtotal);
    lines << QStringLiteral("TOTAL DUE: R") + plainAmount(total);
    // The blank line before the bank block comes with the bank name. The remaining bank lines are
    // each added independently of it.
    if (const QString bankName = bankText("bank_name"); !bankName.isEmpty())
        lines << QString() << QStringLiteral("Bank: ") + bankName;
    addWhenSet(lines, QStringLiteral("Account name: "), bankText("bank_account_name"));
    addWhenSet(lines, QStringLiteral("Account number: "), bankText("bank_account_number"));
    addWhenSet(lines, QStringLiteral("Branch code: "), bankText("bank_branch_code"));
    lines << QString() << QStringLiteral("Generated from the immutable local invoice record.");
    // The file name uses the practice and the invoice number, without the prefix, so exporting the
    // same invoice again asks for the same name.
    return _savePdf(QStringLiteral("invoice-%1-%2.pdf").arg(practice).arg(record.integer(QStringLiteral("number"))),
                    lines);
}

// Takes the same path as the invoice export: load the record, check the permission for its
// practice, compose the lines, save. The query has no state condition, and the lines show a unit
// price without a line total.
QString BillingStore::exportCreditNotePdf(Id creditNote) {
    Database& db = _store.database;
    const auto found = db.one(
        QStringLiteral("SELECT c.practice, c.number, c.reason, c.tax_rate_basis_points, c.issued_at, "
                       "i.number AS invoice_number, i.prefix_snapshot, p.name AS patient_name, r.name AS "
                       "practice_name FROM credit_notes c JOIN invoices i ON i.id=c.invoice_id JOIN patients p ON "
                       "p.practice=c.practice AND p.file=c.file JOIN practices r ON r.id=c.practice WHERE c.id=?"),
        {creditNote});
    if (!found) throw UserError(QStringLiteral("Credit note was not found."));
    const Row& record = *found;
    const Id practice = record.integer(QStringLiteral("practice"));
    _store.requirePermission(permission::finance, practice);

    const Rows items = db.rows(QStringLiteral("SELECT description, units, unit_cents FROM credit_note_lines WHERE "
                                              "credit_note_id=? ORDER BY id"),
                               {creditNote});
    const std::int64_t total = creditNoteTotal(creditNote);
    const std::int64_t number = record.integer(QStringLiteral("number"));
    // The invoice reference joins prefix and number as exportInvoicePdf does, so it matches the
    // number printed on that invoice. The credit note's own number has a fixed CN- prefix.
    QStringList lines = {record.text(QStringLiteral("practice_name")),
                         QStringLiteral("CREDIT NOTE"),
                         QStringLiteral("Credit note: CN-") + QString::number(number),
                         QStringLiteral("Issued: ") + issueDate(record),
                         QStringLiteral("Patient: ") + record.text(QStringLiteral("patient_name")),
                         QStringLiteral("Against invoice: ") + record.text(QStringLiteral("prefix_snapshot")) +
                             record.text(QStringLiteral("invoice_number")),
                         QStringLiteral("Reason: ") + record.text(QStringLiteral("reason")),
                         QString()};
    // The subtotal is gathered while the lines are composed, so it is complete only after the loop
    // and must be printed below it.
    std::int64_t subtotal = 0;
    for (const Row& item : items) {
        const std::int64_t units = item.integer(QStringLiteral("units"));
        const std::int64_t unitCents = item.integer(QStringLiteral("unit_cents"));
        subtotal = checkedSum(subtotal, checkedProduct(units, unitCents));
        lines << item.text(QStringLiteral("description")) + QStringLiteral("  x") + QString::number(units) +
                     QStringLiteral("  R") + plainAmount(unitCents) + QStringLiteral(" each");
    }
    lines << QString() << QStringLiteral("Subtotal credited: R") + plainAmount(subtotal);
    // The rate is the credit note's own and only decides whether the line appears. The amount is
    // again a difference: a total of 5750 cents over a subtotal of 5000 gives 750.
    if (record.integer(QStringLiteral("tax_rate_basis_points")) > 0)
        lines << QStringLiteral("Tax reversal: R") + plainAmount(total - subtotal);
    lines << QStringLiteral("CREDIT TOTAL: R") + plainAmount(total) << QString()
          << QStringLiteral("Issued from the immutable local credit note record.");
    // The credit-note part of the name keeps it apart from an invoice file with the same practice
    // and number.
    return _savePdf(QStringLiteral("credit-note-%1-%2.pdf").arg(practice).arg(number), lines);
}

}  // namespace qb
