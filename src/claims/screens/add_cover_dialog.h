#pragma once

#include "claims/screens/coverage_dialog.h"
#include "store/store.h"

namespace qb {

// "Add medical scheme cover": one dated membership period for the selected patient.
class AddCoverDialog : public CoverageDialog {
    Q_OBJECT
public:
    AddCoverDialog(QWidget& parent, Store& store, Id practice, Id file, StatusSink status);
};

}  // namespace qb
