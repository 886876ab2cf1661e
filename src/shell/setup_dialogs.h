#pragma once

#include "store/store.h"
#include "ui/material_dialog.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QGridLayout;
class QVBoxLayout;

namespace qb {

class TextField;

// Where a practice setup dialog reports: the setup screen's status text, which redraws the screen.
using SetupReport = std::function<void(const QString& message)>;

// A dialog of the practice setup screen: headline, its fields, "Cancel" and its confirm button. Confirming runs save:
// success closes the dialog and reports its sentence; a failure keeps the dialog open with every entry and reports
// the failure's text, which the dialog's error line shows too.
class SetupDialog : public MaterialDialog {
    Q_OBJECT
protected:
    SetupDialog(QWidget& parent, const QString& name, const QString& title, const QString& confirmText,
                SetupReport report);

    // A labelled text field added to the form, and one for the subclass to place.
    TextField* addField(const QString& name, const QString& label, const QString& text = QString());
    TextField* field(const QString& name, const QString& label, const QString& text = QString());
    QVBoxLayout* form() const { return _form; }
    // Saves and gives the success sentence; raises on any failure.
    virtual QString save() = 0;
    void showEvent(QShowEvent* event) override;

private:
    void confirm();

    SetupReport _report;
    QVBoxLayout* _form;
};

class AddBranchDialog : public SetupDialog {
    Q_OBJECT
public:
    AddBranchDialog(QWidget& parent, Store& store, Id practice, SetupReport report);

private:
    QString save() override;
    Store& _store;
    const Id _practice;
    TextField* _name;
    TextField* _address;
    TextField* _phone;
};

class AddRoomDialog : public SetupDialog {
    Q_OBJECT
public:
    AddRoomDialog(QWidget& parent, Store& store, Id practice, Id branch, SetupReport report);

private:
    QString save() override;
    Store& _store;
    const Id _practice;
    const Id _branch;
    TextField* _name;
};

// "Branch operating hours": opening and closing times for each weekday, blank for a closed day.
class BranchHoursDialog : public SetupDialog {
    Q_OBJECT
public:
    BranchHoursDialog(QWidget& parent, Store& store, Id practice, Id branch, SetupReport report);

private:
    QString save() override;
    Store& _store;
    const Id _practice;
    const Id _branch;
    // Monday opens, Monday closes, Tuesday opens, and so on.
    QList<TextField*> _times;
};

// Adds a practitioner, or updates one from its listed row; the identifiers always take effect from the day typed.
class PractitionerDialog : public SetupDialog {
    Q_OBJECT
public:
    PractitionerDialog(QWidget& parent, Store& store, Id practice, const std::optional<Row>& practitioner,
                       SetupReport report);

private:
    QString save() override;
    Store& _store;
    const Id _practice;
    const std::optional<Id> _practitioner;
    QComboBox* _branch;
    TextField* _name;
    TextField* _discipline;
    TextField* _registration;
    TextField* _effective;
    TextField* _pcns;
    TextField* _group;
};

// The weekday's name, 1 = Monday ... 7 = Sunday.
QString weekdayName(int weekday);

}  // namespace qb
