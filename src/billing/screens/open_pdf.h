#pragma once

#include "billing/screens/finance_status_sink.h"

#include <QString>
#include <functional>

namespace qb {

// Runs the action that saves a document, hands the saved file to the default application for viewing and printing,
// and reports the outcome (or the failure's message) on the status line while the finance screen is still shown;
// the viewer starts either way. Nothing is retried.
void openPdf(FinanceStatusSink& status, const std::function<QString()>& saveDocument);

}  // namespace qb
