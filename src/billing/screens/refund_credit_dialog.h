#pragma once

#include "billing/screens/finance_status_sink.h"
#include "store/store.h"
#include "ui/material_dialog.h"

class QComboBox;

namespace qb {

class TextField;

// The finance screen's "Refund credit" tool for the chosen patient: pays back unapplied receipt credit. Outcomes
// go to the finance status line; a failure keeps the dialog open as typed.
class RefundCreditDialog : public MaterialDialog {
    Q_OBJECT
public:
    // Reads the patient's receipts with unapplied credit and opens the dialog on them; with none (or a failed read)
    // it reports on the status line and opens nothing.
    static RefundCreditDialog* open(QWidget& parent, Store& store, Id practice, Id file, FinanceStatusSink& status);

private:
    RefundCreditDialog(QWidget& parent, Store& store, const Rows& candidates, FinanceStatusSink& status);
    void record();

    Store& _store;
    FinanceStatusSink& _status;
    QComboBox* _receipt;
    TextField* _amount;
    TextField* _reason;
};

}  // namespace qb
