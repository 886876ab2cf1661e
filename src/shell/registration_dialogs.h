#pragma once

#include "store/store.h"
#include "ui/material_dialog.h"

#include <QList>
#include <optional>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace qb {

class TextField;

// "Register patient": the nine fields and "Provisional registration". A matching file shows the duplicate
// message and turns the button into "Create separate file"; editing the name, birth date, phone or identity
// number forgets the match again. Closes with the new file number.
class RegisterPatientDialog : public MaterialDialog {
    Q_OBJECT
public:
    RegisterPatientDialog(QWidget& parent, Store& store, Id practice);
    std::optional<Id> file() const { return _file; }

private:
    void _save();
    void _forgetMatch();

    Store& _store;
    const Id _practice;
    QList<TextField*> _fields;
    QComboBox* _identityType;
    QCheckBox* _provisional;
    QPushButton* _confirm;
    std::optional<Id> _duplicate;
    std::optional<Id> _file;
};

// "Create local practice": one name. Closes with the new practice's id.
class CreatePracticeDialog : public MaterialDialog {
    Q_OBJECT
public:
    CreatePracticeDialog(QWidget& parent, Store& store);
    std::optional<Id> practice() const { return _practice; }

private:
    void _save();

    Store& _store;
    TextField* _name;
    std::optional<Id> _practice;
};

}  // namespace qb
