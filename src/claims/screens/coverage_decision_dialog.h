#pragma once

#include "claims/screens/coverage_dialog.h"
#include "store/store.h"

namespace qb {

// The coverage-decision dialog: "Record service authorisation" or, in its second mode, "Record benefit estimate".
// Amounts are typed in whole cents.
class CoverageDecisionDialog : public CoverageDialog {
    Q_OBJECT
public:
    enum class Mode { Authorisation, BenefitEstimate };
    CoverageDecisionDialog(QWidget& parent, Store& store, Id practice, Id file, Mode mode, StatusSink status);

private:
    void buildAuthorisation(Store& store, Id practice, Id file);
    void buildBenefitEstimate(Store& store, Id practice, Id file);
};

}  // namespace qb
