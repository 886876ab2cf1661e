#include "billing/screens/open_pdf.h"

#include "ui/action_guard.h"
#include "ui/default_application.h"

namespace qb {

void openPdf(FinanceStatusSink& status, const std::function<QString()>& saveDocument) {
    const auto report = [&](const QString& message) {
        if (status.stillShown()) status.report(message);
    };
    runAction(
        [&] {
            openWithDefaultApplication(saveDocument());
            report(QStringLiteral("PDF saved locally and opened for printing."));
        },
        report);
}

}  // namespace qb
