// Credit notes: an issued invoice never changes, so withdrawn charges are credited by line units.
#include "billing/billing_store.h"
#include "store/permissions.h"
#include "store/text_length.h"

namespace qb {

namespace {

// Credits issued invoices by counting units of their lines at the original unit price, so one line
// can appear on several credit notes until its units run out. The units already credited are
// summed from credit_note_lines at each read, and the same subquery serves both the available
// count and the check at issue. Issuing runs in one transaction that checks the input, the
// invoice, the accounting period and every line before it writes the note, its lines and the audit
// entry.
constexpr qsizetype kLongestReason = 500;
constexpr std::size_t kMostCreditLines = 100;

// Units already credited on the line, over every credit note that names it.
const QString kCreditedUnits =
    QStringLiteral("(SELECT COALESCE(SUM(c.units),0) FROM credit_note_lines c WHERE c.invoice_line_id=l.id)");

}  // namespace

// A line of 10 units with 3 and 2 already credited gives 5. The practice is known only from the
// invoice the line belongs to, so the permission check has to follow the read.
std::int64_t BillingStore::availableCreditUnits(Id invoiceLine) {
    const auto line = _store.database.one(QStringLiteral("SELECT i.practice, l.units - ") + kCreditedUnits +
                                              QStringLiteral(" AS available FROM invoice_lines l JOIN invoices i ON "
                                                             "i.id=l.invoice_id WHERE l.id=?"),
                                          {invoiceLine});
    if (!line) return 0;
    _store.requirePermission(permission::finance, line->integer(QStringLiteral("practice")));
    return line->integer(QStringLiteral("available"));
}

Id BillingStore::issueCreditNote(Id practice, Id file, Id invoice, const QString& reason, const CreditUnits& units) {
    return _store.transaction([&] {
        _store.requirePermission(permission::finance, practice);
        const QString trimmed = reason.trimmed();
        // The reason is measured after trimming, so one made of spaces is refused. The map holds
        // one entry per line id, so its size counts distinct lines.
        if (!lengthWithin(trimmed, 1, kLongestReason) || units.empty() || units.size() > kMostCreditLines)
            throw UserError(QStringLiteral("Enter a reason and at least one invoice line to credit."));
        Database& db = _store.database;
        // Matching practice and file as well as the id makes another patient's invoice look the
        // same as a missing one. The rate read here is the invoice's own.
        const auto issued = db.one(QStringLiteral("SELECT tax_rate_basis_points FROM invoices WHERE id=? AND "
                                                  "practice=? AND file=? AND state='Issued'"),
                                   {invoice, practice, file});
        if (!issued) throw UserError(QStringLiteral("Issued invoice was not found for this patient."));
        // The period tested is the one holding today's local date, not the invoice's issue day, so
        // an invoice from a closed period can still be credited while today's period is open.
        requireAccountingPeriodOpen(practice, localToday());

        std::map<Id, Row> lines;
        for (Row& line :
             db.rows(QStringLiteral("SELECT l.id, l.description, l.units, l.unit_cents, ") + kCreditedUnits +
                         QStringLiteral(" AS credited FROM invoice_lines l WHERE l.invoice_id=?"),
                     {invoice}))
            lines.emplace(line.integer(QStringLiteral("id")), std::move(line));
        // Every entry is checked before anything is written.
        for (const auto& [lineId, count] : units) {
            // The map holds this invoice's lines alone, so a line id from another invoice is not
            // found.
            const auto line = lines.find(lineId);
            if (line == lines.end() || count < 1)
                throw UserError(QStringLiteral("Credit lines must belong to this invoice and have positive units."));
            const Row& row = line->second;
            // With 5 units on the line and 2 credited by earlier notes, a count of 3 passes and 4
            // is refused.
            if (count > row.integer(QStringLiteral("units")) - row.integer(QStringLiteral("credited")))
                throw UserError(QStringLiteral("Credit units cannot exceed the original invoice line."));
        }

        // The immediate write lock keeps the next number ours; UNIQUE(practice, number) is the backstop.
        const std::int64_t number =
            db.scalar(QStringLiteral("SELECT COALESCE(MAX(number),0)+1 FROM credit_notes WHERE practice=?"), {practice})
                .integer();
        // The invoice's tax rate is copied onto the note, so a later change of the practice's rate
        // does not alter what the credit is worth.
        db.run(QStringLiteral("INSERT INTO credit_notes(practice,file,invoice_id,number,reason,tax_rate_basis_points,"
                              "issued_at) VALUES(?,?,?,?,?,?,?)"),
               {practice, file, invoice, number, trimmed, issued->integer(QStringLiteral("tax_rate_basis_points")),
                utcNow()});
        // Must be read before the loop below, whose inserts would move the last row id on to a
        // credit note line.
        const Id note = db.lastInsertRowId();
        for (const auto& [lineId, count] : units) {
            const Row& line = lines.at(lineId);
            db.run(QStringLiteral("INSERT INTO credit_note_lines(credit_note_id,invoice_line_id,description,units,"
                                  "unit_cents) VALUES(?,?,?,?,?)"),
                   {note, lineId, line.text(QStringLiteral("description")), count,
                    line.integer(QStringLiteral("unit_cents"))});
        }
        _store._audit(practice, QStringLiteral("issued"), QStringLiteral("credit-note"), note);
        return note;
    });
}

Rows BillingStore::creditNotesForPatient(Id practice, Id file) {
    _store.requirePermission(permission::finance, practice);
    return _store.database.rows(
        QStringLiteral("SELECT * FROM credit_notes WHERE practice=? AND file=? ORDER BY number DESC"),
        {practice, file});
}

}  // namespace qb
