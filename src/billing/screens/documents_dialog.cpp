/*
 * Shows a patient's invoices as expandable rows with PDF buttons. Opening reads the invoices and
 * credit notes once, and the constructor builds a row per invoice, picking that invoice's notes
 * out of the shared list. Totals and balances are read while the rows are built, so what is shown
 * stays as it was when the dialog opened. The buttons keep only ids and go back to the store when
 * clicked.
 */
#include "billing/screens/documents_dialog.h"

#include "billing/billing_store.h"
#include "billing/screens/finance_dialog_parts.h"
#include "billing/screens/open_pdf.h"
#include "store/money_text.h"
#include "ui/action_guard.h"
#include "ui/screen_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

namespace {

// The list's content area, in logical pixels.
constexpr int kListWidth = 560;
constexpr int kListHeight = 420;

// Whether the invoice is paid, from its open balance against its total.
QString paymentState(std::int64_t balance, std::int64_t total) {
    // Tested first, so an invoice with a total of 0 and a balance of 0 is settled rather than
    // unpaid. With a total of 500, a balance of 200 is partly paid and a balance of 500 is unpaid.
    if (balance <= 0) return QStringLiteral("Settled");
    return balance >= total ? QStringLiteral("Unpaid") : QStringLiteral("Partly paid");
}

}  // namespace

// Gives back null when there is nothing to show or a read failed, so callers must check before
// using the pointer.
DocumentsDialog* DocumentsDialog::open(QWidget& parent, Store& store, Id practice, Id file, FinanceStatusSink& status) {
    DocumentsDialog* dialog = nullptr;
    runAction(
        [&] {
            BillingStore billing(store);
            const Rows invoices = billing.invoicesForPatient(practice, file);
            if (invoices.empty()) {
                status.reportIfShown(QStringLiteral("No issued documents are available."));
                return;
            }
            // Built inside the guarded action because the constructor also reads totals and
            // balances. If one of those reads throws, dialog stays null and the failure goes to
            // the status line.
            dialog =
                new DocumentsDialog(parent, store, invoices, billing.creditNotesForPatient(practice, file), status);
        },
        [&](const QString& text) { status.reportIfShown(text); });
    // The cast reaches QDialog::open(), which the static open of this class hides by name.
    if (dialog) static_cast<QDialog*>(dialog)->open();
    return dialog;
}

DocumentsDialog::DocumentsDialog(QWidget& parent, Store& store, const Rows& invoices, const Rows& creditNotes,
                                 FinanceStatusSink& status)
    : MaterialDialog(parent, OutsideClick::Ignored), _store(store), _status(status) {
    QVBoxLayout* layout =
        financeDialogLayout(*this, QStringLiteral("DocumentsDialog"), QStringLiteral("Invoice and credit note PDFs"));

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("documents"));
    auto* entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(10);
    for (const Row& invoice : invoices) entries->addWidget(invoiceRow(invoice, creditNotes));
    // Takes up the spare height, so a short list stays at the top of the fixed area instead of
    // spreading out.
    entries->addStretch();
    QScrollArea* scroll = scrolledList(list);
    scroll->setFixedSize(kListWidth, kListHeight);
    layout->addWidget(scroll);
    addDialogButtons(*this, *layout, QStringLiteral("Close"), QStringLiteral("close"));
}

// Builds one invoice's header and, beneath it, a hidden block of its credit notes. The caller
// passes the patient's whole list of notes, and those of other invoices are skipped here.
QWidget* DocumentsDialog::invoiceRow(const Row& invoice, const Rows& creditNotes) {
    BillingStore billing(_store);
    const Id id = invoice.integer(QStringLiteral("id"));
    // Read once and used twice, for the amount shown and for the payment state.
    const std::int64_t total = billing.invoiceTotal(id);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("invoiceDocument"));
    auto* rows = new QVBoxLayout(row);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);

    auto* header = new QHBoxLayout;
    auto* expand = iconButton(QStringLiteral("expand"), QStyle::SP_ArrowRight, QStringLiteral("Show credit notes"));
    expand->setCheckable(true);
    header->addWidget(expand);
    // The issue time is cut to its first ten characters, the length of a year-month-day date.
    header->addWidget(listEntry(QStringLiteral("invoiceEntry"),
                                QStringLiteral("Invoice ") + invoice.text(QStringLiteral("prefix_snapshot")) +
                                    invoice.text(QStringLiteral("number")),
                                QStringLiteral("Issued ") + invoice.text(QStringLiteral("issued_at")).left(10) +
                                    QStringLiteral(" \u00b7 R") + plainAmount(total) + QStringLiteral(" \u00b7 ") +
                                    paymentState(billing.invoiceBalance(id), total)),
                      1);
    auto* pdf = iconButton(QStringLiteral("invoicePdf"), QStyle::SP_FileIcon, QStringLiteral("Create invoice PDF"));
    // The id is captured by value because the rows read by open() are gone by the time of a click.
    // The store object is likewise made anew for each export.
    connect(pdf, &QToolButton::clicked, this,
            [this, id] { openPdf(_status, [&] { return BillingStore(_store).exportInvoicePdf(id); }); });
    header->addWidget(pdf);
    rows->addLayout(header);

    auto* notes = new QWidget;
    notes->setObjectName(QStringLiteral("creditNotes"));
    auto* noteRows = new QVBoxLayout(notes);
    // Under the invoice's own title, past the expand button.
    noteRows->setContentsMargins(expand->sizeHint().width() + header->spacing(), 0, 0, 0);
    noteRows->setSpacing(6);
    for (const Row& note : creditNotes) {
        if (note.integer(QStringLiteral("invoice_id")) != id) continue;
        const Id noteId = note.integer(QStringLiteral("id"));
        auto* noteRow = new QHBoxLayout;
        // The detail label is looked up below by the name listEntry gives it. The result is used
        // unchecked, so renaming that label there would break this line.
        QWidget* entry = listEntry(QStringLiteral("creditNoteEntry"),
                                   QStringLiteral("Credit note CN-") + note.text(QStringLiteral("number")),
                                   note.text(QStringLiteral("reason")));
        // A reason runs to 500 characters.
        entry->findChild<QLabel*>(QStringLiteral("entryDetail"))->setWordWrap(true);
        noteRow->addWidget(entry, 1);
        auto* notePdf =
            iconButton(QStringLiteral("creditNotePdf"), QStyle::SP_FileIcon, QStringLiteral("Create credit note PDF"));
        connect(notePdf, &QToolButton::clicked, this,
                [this, noteId] { openPdf(_status, [&] { return BillingStore(_store).exportCreditNotePdf(noteId); }); });
        noteRow->addWidget(notePdf);
        noteRows->addLayout(noteRow);
    }
    // Hidden to match the button's unchecked state and right-pointing arrow. An explicit hide also
    // holds when the dialog itself is shown.
    notes->hide();
    rows->addWidget(notes);
    // The button's checked state alone drives both the visibility and the arrow, so the two stay
    // in step.
    connect(expand, &QToolButton::toggled, notes, [expand, notes](bool shown) {
        notes->setVisible(shown);
        expand->setIcon(expand->style()->standardIcon(shown ? QStyle::SP_ArrowDown : QStyle::SP_ArrowRight));
    });
    return row;
}

}  // namespace qb
