#pragma once

#include "claims/screens/coverage_dialog.h"
#include "store/store.h"

namespace qb {

// "Confirm authorisation <status>": the scheme's confirmed cancellation or reversal of an active authorisation,
// which releases its reserved units. The status is "Cancelled" or "Reversed".
class AuthorisationDecisionDialog : public CoverageDialog {
    Q_OBJECT
public:
    AuthorisationDecisionDialog(QWidget& parent, Store& store, Id authorisation, const QString& status,
                                StatusSink statusLine);
};

}  // namespace qb
