#pragma once

#include "billing/billing_store.h"
#include "billing/screens/finance_status_sink.h"
#include "ui/material_dialog.h"

class QPlainTextEdit;
class QVBoxLayout;

namespace qb {

class TextField;

// The finance screen's payment arrangement of one invoice of the ageing: records an agreed instalment schedule as
// follow-up evidence, which changes no balance, and lists the invoice's arrangements, each cancellable once.
// Outcomes go to the finance status line.
class PaymentArrangementDialog : public MaterialDialog {
    Q_OBJECT
public:
    static PaymentArrangementDialog* open(QWidget& parent, Store& store, Id practice, const AgeingRow& row,
                                          FinanceStatusSink& status);

private:
    PaymentArrangementDialog(QWidget& parent, Store& store, Id practice, const AgeingRow& row,
                             FinanceStatusSink& status);
    void save();
    void cancelArrangement(Id arrangement);
    // Reads the invoice's arrangements again and lists them.
    void redraw();

    Store& _store;
    const Id _practice;
    const Id _invoice;
    FinanceStatusSink& _status;
    TextField* _amount;
    TextField* _installments;
    TextField* _cadence;
    TextField* _firstDue;
    QPlainTextEdit* _evidence;
    QVBoxLayout* _arrangements;
};

}  // namespace qb
