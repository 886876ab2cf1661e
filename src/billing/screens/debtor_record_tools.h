#pragma once

#include "billing/screens/debtor_ageing_dialog.h"

namespace qb {

// The ageing rows' dispute, payment-arrangement and write-off tools, each opening its dialog for the row; done runs
// once the dialog has closed (at once when it could not open).
DebtorRowTools debtorRecordTools(Store& store, Id practice, FinanceStatusSink& status);

}  // namespace qb
