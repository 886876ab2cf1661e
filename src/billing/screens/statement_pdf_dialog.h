#pragma once

#include "billing/screens/finance_status_sink.h"
#include "store/store.h"
#include "ui/material_dialog.h"

class QComboBox;

namespace qb {

// The finance screen's "Statement PDF" tool: chooses who the chosen file's statement is prepared for (the account
// holder, or a representative whose authority is active today), then saves and opens it.
class StatementPdfDialog : public MaterialDialog {
    Q_OBJECT
public:
    // Reads the recipients once and opens the dialog; a failed read reports on the status line and opens nothing.
    static StatementPdfDialog* open(QWidget& parent, Store& store, Id practice, Id file, FinanceStatusSink& status);

private:
    StatementPdfDialog(QWidget& parent, Store& store, Id practice, Id file, const Rows& representatives,
                       FinanceStatusSink& status);
    void save();

    Store& _store;
    Id _practice;
    Id _file;
    FinanceStatusSink& _status;
    QComboBox* _recipient;
};

}  // namespace qb
