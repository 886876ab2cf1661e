#pragma once

#include "billing/screens/finance_status_sink.h"
#include "store/store.h"
#include "ui/material_dialog.h"

namespace qb {

// The finance screen's "Billing queue": the signed visits of the practice that have no invoice yet, read once
// when it opens. Entries are not selectable and lead nowhere.
class BillingQueueDialog : public MaterialDialog {
    Q_OBJECT
public:
    // Reads the queue and opens the dialog; a failed read is reported on the status line and opens nothing.
    static BillingQueueDialog* open(QWidget& parent, Store& store, Id practice, FinanceStatusSink& status);

private:
    BillingQueueDialog(QWidget& parent, const Rows& queue);
};

}  // namespace qb
