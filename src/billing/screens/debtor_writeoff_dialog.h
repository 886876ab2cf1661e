#pragma once

#include "billing/billing_store.h"
#include "billing/screens/finance_status_sink.h"
#include "ui/material_dialog.h"

class QPlainTextEdit;
class QVBoxLayout;

namespace qb {

class TextField;

// The finance screen's write-off review of one invoice of the ageing: requests a write-off of part of the patient's
// share and lists the invoice's requests, which an administrator other than the requester approves or declines.
// Outcomes go to the finance status line.
class DebtorWriteoffDialog : public MaterialDialog {
    Q_OBJECT
public:
    static DebtorWriteoffDialog* open(QWidget& parent, Store& store, Id practice, const AgeingRow& row,
                                      FinanceStatusSink& status);

private:
    DebtorWriteoffDialog(QWidget& parent, Store& store, Id practice, const AgeingRow& row, FinanceStatusSink& status);
    void request();
    void decide(Id request, bool approve);
    // Reads the invoice's requests again and lists them.
    void redraw();

    Store& _store;
    const Id _practice;
    const Id _invoice;
    FinanceStatusSink& _status;
    TextField* _amount;
    TextField* _reason;
    QPlainTextEdit* _evidence;
    QVBoxLayout* _requests;
};

}  // namespace qb
