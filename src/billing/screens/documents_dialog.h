#pragma once

#include "billing/screens/finance_status_sink.h"
#include "store/store.h"
#include "ui/material_dialog.h"

namespace qb {

// The finance screen's "PDF documents" tool: the patient's issued invoices, each with its credit notes beneath it
// when expanded, and a button per document that saves its PDF and opens it for printing. Creating a document
// leaves the dialog open; the outcome goes to the finance screen's status line.
class DocumentsDialog : public MaterialDialog {
    Q_OBJECT
public:
    // Reads the documents and opens the dialog; with no issued invoice, or when the read fails, it reports on the
    // status line and opens nothing.
    static DocumentsDialog* open(QWidget& parent, Store& store, Id practice, Id file, FinanceStatusSink& status);

private:
    DocumentsDialog(QWidget& parent, Store& store, const Rows& invoices, const Rows& creditNotes,
                    FinanceStatusSink& status);
    QWidget* invoiceRow(const Row& invoice, const Rows& creditNotes);

    Store& _store;
    FinanceStatusSink& _status;
};

}  // namespace qb
