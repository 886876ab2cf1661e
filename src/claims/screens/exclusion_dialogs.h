#pragma once

#include "claims/screens/coverage_dialog.h"
#include "store/store.h"

class QComboBox;
class QPlainTextEdit;

namespace qb {

// "Record scheme code exclusion": a code one of the patient's membership periods does not cover, with evidence.
class RecordExclusionDialog : public CoverageDialog {
    Q_OBJECT
public:
    // Reads the patient's membership periods first; without any (or when the read fails) no dialog opens and the
    // status line says why. Gives the dialog it opened, or none.
    static RecordExclusionDialog* open(QWidget& parent, Store& store, Id practice, Id file, StatusSink status);

private:
    RecordExclusionDialog(QWidget& parent, Store& store, Id practice, Id file, const Rows& memberships,
                          StatusSink status);

    QComboBox* _membership = nullptr;
    QPlainTextEdit* _evidence = nullptr;
};

// "Withdraw scheme exclusion": the scheme's withdrawal of an exclusion, with its evidence.
class WithdrawExclusionDialog : public CoverageDialog {
    Q_OBJECT
public:
    WithdrawExclusionDialog(QWidget& parent, Store& store, Id practice, Id exclusion, StatusSink status);
};

}  // namespace qb
