#pragma once

#include "billing/screens/finance_status_sink.h"
#include "store/store.h"
#include "ui/material_dialog.h"

#include <utility>
#include <vector>

class QComboBox;
class QPlainTextEdit;
class QVBoxLayout;

namespace qb {

class TextField;

// The finance screen's "Credit invoice" tool: credits units of the lines of one of the patient's issued invoices
// by a linked credit note. Each line's field starts at its open units, so issuing without edits credits all that
// is still open.
class CreditNoteDialog : public MaterialDialog {
    Q_OBJECT
public:
    // Reads the patient's issued invoices and opens on the first; with none, or when the read fails, it reports on
    // the status line and opens nothing.
    static CreditNoteDialog* open(QWidget& parent, Store& store, Id practice, Id file, FinanceStatusSink& status);

private:
    CreditNoteDialog(QWidget& parent, Store& store, Id practice, Id file, const Rows& invoices,
                     FinanceStatusSink& status);
    // Replaces the line fields with those of the chosen invoice; the reason and the error line stay.
    void showLines();
    void issue();

    Store& _store;
    const Id _practice;
    const Id _file;
    FinanceStatusSink& _status;
    QComboBox* _invoice;
    QPlainTextEdit* _reason;
    QVBoxLayout* _lines;
    // Each shown invoice line with its units field, in line order.
    std::vector<std::pair<Id, TextField*>> _units;
};

}  // namespace qb
