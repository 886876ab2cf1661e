#pragma once

#include "billing/screens/finance_status_sink.h"
#include "store/store.h"
#include "ui/material_dialog.h"

class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace qb {

class TextField;

// The finance screen's "Accounting periods" tool: closes an elapsed month with its reconciliation evidence and
// lists the closed months. It stays open after a close, so several months can be closed in turn.
class AccountingPeriodsDialog : public MaterialDialog {
    Q_OBJECT
public:
    AccountingPeriodsDialog(QWidget& parent, Store& store, Id practice, FinanceStatusSink& status);

private:
    void closeMonth();
    // The closed months are read again each time the dialog redraws.
    void redrawLocks();

    Store& _store;
    const Id _practice;
    FinanceStatusSink& _status;
    TextField* _month;
    QPlainTextEdit* _evidence;
    QVBoxLayout* _locks;
    QScrollArea* _scroll;
};

}  // namespace qb
