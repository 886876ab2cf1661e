// Payment reminders: a one-page PDF for the confirmed patient share of one overdue invoice, at most one a day.
#include "billing/ageing_store.h"
#include "store/clock.h"
#include "store/money_text.h"
#include "store/permissions.h"

namespace qb {

// Turns one overdue invoice into a printable reminder in a fixed order: permission and day checks,
// the ageing row, the once-a-day check, the PDF, then the record of it. The amounts come from the
// invoice's ageing row through BillingStore, while the patient's name, invoice number and due date
// are read from their own tables. Every UserError thrown in this body comes before the file is
// written, so such a refusal leaves neither a PDF nor a row.
QString AgeingStore::prepareDebtorCollectionReminderPdf(Id practice, Id invoice, const QString& day) {
    _store.requirePermission(permission::finance, practice);
    if (!validDate(day)) throw UserError(QStringLiteral("Enter a valid reminder date."));
    // Both sides are day texts here, so a past day is refused just like a future one, even though
    // the ageing itself could be computed for it.
    if (day != localToday())
        throw UserError(QStringLiteral("Collection reminders can only be prepared for the current local date."));
    // The invoice's row of the day's ageing, without ageing the whole practice.
    const std::optional<AgeingRow> row = BillingStore(_store).invoiceAgingRow(practice, invoice, day);
    // An age of 0 means the due day has not passed yet. The patient's share can be 0 on an overdue
    // invoice: a balance of 50000 split into 30000 for the scheme and 20000 under review leaves
    // nothing confirmed, so it is refused.
    if (!row || row->ageDays == 0 || row->patientBalanceCents <= 0)
        throw UserError(
            QStringLiteral("Only overdue, confirmed patient liability can be included in a collection reminder."));
    Database& db = _store.database;
    if (db.one(QStringLiteral("SELECT 1 FROM debtor_collection_reminders WHERE practice=? AND invoice_id=? AND "
                              "reminder_day=?"),
               {practice, invoice, day}))
        throw UserError(QStringLiteral("A collection reminder was already prepared for this invoice today."));
    const auto found = db.one(QStringLiteral("SELECT p.name, i.file, i.number, i.prefix_snapshot, i.due_on FROM "
                                             "invoices i JOIN patients p ON p.practice=i.practice AND p.file=i.file "
                                             "WHERE i.id=? AND i.practice=? AND i.state='Issued'"),
                              {invoice, practice});
    if (!found) throw UserError(QStringLiteral("Issued invoice was not found."));

    QStringList lines{QStringLiteral("QUILLBROOK PAYMENT REMINDER"),
                      QStringLiteral("Prepared: ") + day,
                      QStringLiteral("Account holder: %1 \u00b7 file #%2")
                          .arg(found->text(QStringLiteral("name")), found->text(QStringLiteral("file"))),
                      QStringLiteral("Invoice: ") + found->text(QStringLiteral("prefix_snapshot")) +
                          found->text(QStringLiteral("number")),
                      QStringLiteral("Due date: ") + found->text(QStringLiteral("due_on")),
                      QStringLiteral("Days overdue: ") + QString::number(row->ageDays),
                      QString(),
                      QStringLiteral("Confirmed patient amount due: ") + plainRands(row->patientBalanceCents)};
    // The disputed amount sits inside the review share, so patientBalanceCents does not contain
    // it. The line only explains the difference; nothing is subtracted here.
    if (row->disputedCents >= 1)
        lines << QStringLiteral("Amount under dispute excluded from this reminder: ") + plainRands(row->disputedCents);
    lines << QString() << QStringLiteral("Please contact the practice to arrange payment or query this balance.")
          << QStringLiteral("Prepared from the workstation ledger; no message was sent electronically.");
    const QString path = BillingStore::_savePdf(
        QStringLiteral("collection-reminder-%1-%2-%3.pdf").arg(practice).arg(invoice).arg(day), lines);
    // Recorded once the file is written; a failed recording leaves the file for a later attempt to replace.
    _store.transaction([&] {
        // Stores the amount as printed, so the record keeps what the patient was asked for even
        // when later payments change the balance.
        db.run(QStringLiteral("INSERT INTO debtor_collection_reminders(practice,invoice_id,reminder_day,amount_cents,"
                              "created_by,created_at) VALUES(?,?,?,?,?,?)"),
               {practice, invoice, day, row->patientBalanceCents, _store.actor(), utcNow()});
        _store._audit(practice, QStringLiteral("prepared"), QStringLiteral("debtor-collection-reminder"), invoice);
    });
    return path;
}

}  // namespace qb
