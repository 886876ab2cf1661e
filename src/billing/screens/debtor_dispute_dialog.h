#pragma once

#include "billing/billing_store.h"
#include "billing/screens/finance_status_sink.h"
#include "ui/material_dialog.h"

namespace qb {

class TextField;

// The finance screen's dispute follow-up of one invoice of the ageing: its open disputes, each resolvable with
// evidence, and the form that records a new one. Refusals go to the finance status line.
class DebtorDisputeDialog : public MaterialDialog {
    Q_OBJECT
public:
    // Reads the invoice's open disputes once, before it opens; a failed read opens nothing and reports on the status
    // line.
    static DebtorDisputeDialog* open(QWidget& parent, Store& store, Id practice, const AgeingRow& row,
                                     FinanceStatusSink& status);

private:
    DebtorDisputeDialog(QWidget& parent, Store& store, Id practice, const AgeingRow& row, const Rows& open,
                        FinanceStatusSink& status);
    QWidget* disputeCard(const Row& dispute);
    void record();
    void resolve(Id dispute);

    Store& _store;
    const Id _practice;
    const Id _invoice;
    FinanceStatusSink& _status;
    TextField* _amount;
    TextField* _reason;
    TextField* _owner;
    TextField* _nextAction;
    TextField* _nextActionOn;
    TextField* _promiseDay;
    TextField* _promiseAmount;
};

}  // namespace qb
