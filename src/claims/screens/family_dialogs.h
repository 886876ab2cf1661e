#pragma once

#include "claims/screens/coverage_dialog.h"
#include "store/store.h"

class QComboBox;

namespace qb {

// "Create family account": a new account with the selected patient as its account holder.
class CreateFamilyDialog : public CoverageDialog {
    Q_OBJECT
public:
    CreateFamilyDialog(QWidget& parent, Store& store, Id practice, Id file, StatusSink status);
};

// "Link patient to family account": the selected patient joins an account, by its id, as a main member or
// beneficiary.
class LinkFamilyDialog : public CoverageDialog {
    Q_OBJECT
public:
    LinkFamilyDialog(QWidget& parent, Store& store, Id practice, Id file, StatusSink status);

private:
    QComboBox* _role = nullptr;
};

}  // namespace qb
