#pragma once

#include "store/store.h"
#include "ui/material_dialog.h"

class QCheckBox;
class QComboBox;

namespace qb {

class DialogFields;

// "Edit file <file number>": corrects a patient's stored details. It checks nothing itself; a refusal stays in
// the dialog with the typed values, and a save closes it accepted.
class PatientEditDialog : public MaterialDialog {
    Q_OBJECT
public:
    PatientEditDialog(QWidget& parent, Store& store, Id practice, Id file, const Row& patient);

private:
    void save();

    Store& _store;
    const Id _practice;
    const Id _file;
    DialogFields* _fields;
    QComboBox* _identityType;
    QCheckBox* _provisional;
};

}  // namespace qb
