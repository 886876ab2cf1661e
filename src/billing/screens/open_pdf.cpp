/*
 * Saves, opens and reports in that order inside one guarded action, so the success message follows
 * only when saving and opening raised no error.
 */
#include "billing/screens/open_pdf.h"

#include "ui/action_guard.h"
#include "ui/default_application.h"

namespace qb {

void openPdf(FinanceStatusSink& status, const std::function<QString()>& saveDocument) {
    runAction(
        [&] {
            openWithDefaultApplication(saveDocument());
            status.reportIfShown(QStringLiteral("PDF saved locally and opened for printing."));
        },
        [&](const QString& message) { status.reportIfShown(message); });
}

}  // namespace qb
