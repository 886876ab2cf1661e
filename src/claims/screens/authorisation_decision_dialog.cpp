/*
 * Asks for one piece of evidence and, on confirmation, records the given status against one
 * authorisation through CoverageStore, with the status also worded into the title, button and
 * result message.
 */
#include "claims/screens/authorisation_decision_dialog.h"

#include "claims/coverage_store.h"

namespace qb {

AuthorisationDecisionDialog::AuthorisationDecisionDialog(QWidget& parent, Store& store, Id authorisation,
                                                         const QString& status, StatusSink statusLine)
    : CoverageDialog(parent, QStringLiteral("authorisationDecisionDialog"),
                     QStringLiteral("Confirm authorisation ") + status, std::move(statusLine)) {
    build({{QStringLiteral("Evidence / scheme reference"), QStringLiteral("evidence")}},
          QStringLiteral("Record ") + status, [this, coverage = CoverageStore(store), authorisation, status]() mutable {
              // Index 0 is the form's only field. The callback holds its own copy of status,
              // because the constructor's reference may be gone when it runs.
              coverage.decideAuthorisation(authorisation, status, text(0));
              return QStringLiteral("Confirmed ") + status + QStringLiteral(" recorded; reserved units released.");
          });
}

}  // namespace qb
