#pragma once

#include "billing/screens/finance_status_sink.h"
#include "store/store.h"
#include "ui/material_dialog.h"

namespace qb {

class TextField;

// The finance screen's "Tariffs" tool: saves one effective-dated price of a procedure code. It lists no tariffs;
// an outcome, success or failure, goes to the finance status line, and a failure keeps the dialog open as typed.
class TariffScheduleDialog : public MaterialDialog {
    Q_OBJECT
public:
    TariffScheduleDialog(QWidget& parent, Store& store, Id practice, FinanceStatusSink& status);

private:
    void save();

    Store& _store;
    const Id _practice;
    FinanceStatusSink& _status;
    TextField* _system;
    TextField* _code;
    TextField* _description;
    TextField* _amount;
    TextField* _validFrom;
    TextField* _validTo;
};

}  // namespace qb
