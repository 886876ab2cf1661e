/*
 * Fills a form from the patient row it is given and sends the whole form to the store as one
 * update. The text fields are matched by position alone: editedColumns, the Field enum and the
 * labels list share one order, so a new field has to go in at the same place in all three. The
 * identity type and the provisional mark are separate widgets, read directly when saving. Every
 * value is sent, whether it was changed or not.
 */
#include "clinical/screens/patient_edit_dialog.h"

#include "store/formatters.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace qb {

namespace {

// The stored texts the dialog edits, in the order of its fields.
const QStringList& editedColumns() {
    // These names serve twice: as columns to read from the patient row and as object names of the
    // fields.
    static const QStringList columns{QStringLiteral("name"),
                                     QStringLiteral("dob"),
                                     QStringLiteral("phone"),
                                     QStringLiteral("identity_number"),
                                     QStringLiteral("address"),
                                     QStringLiteral("emergency_contact"),
                                     QStringLiteral("preferred_language"),
                                     QStringLiteral("communication_choices")};
    return columns;
}

// Positions in the field list, 0 for name up to 7 for communicationChoices. Left unscoped so that
// a name can be used directly as an index.
enum Field { name, dob, phone, identityNumber, address, emergencyContact, preferredLanguage, communicationChoices };

}  // namespace

PatientEditDialog::PatientEditDialog(QWidget& parent, Store& store, Id practice, Id file, const Row& patient)
    : MaterialDialog(parent, OutsideClick::Dismisses), _store(store), _practice(practice), _file(file) {
    const Theme& t = theme();
    // The dialog destroys itself on closing, so whoever opens it creates it with new and does not
    // delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout* frame =
        dialogFrame(*this, QStringLiteral("patientEditDialog"), QStringLiteral("Edit file ") + fileNo(file));
    QStringList texts;
    for (const QString& column : editedColumns()) texts.append(patient.text(column));
    const QString storedType = patient.text(QStringLiteral("identity_type"));
    _identityType = new DropDown;
    _identityType->setObjectName(QStringLiteral("identityType"));
    _identityType->addItems({QStringLiteral("South African ID"), QStringLiteral("Passport")});
    // A file without a stored type starts on the first choice. That alone does not change the
    // file, because save drops the type while the number is blank.
    _identityType->setCurrentText(storedType.isEmpty() ? QStringLiteral("South African ID") : storedType);
    _provisional = new QCheckBox(QStringLiteral("Provisional file"));
    _provisional->setObjectName(QStringLiteral("provisional"));
    _provisional->setChecked(patient.integer(QStringLiteral("provisional")) == 1);

    // The type choice and the check box are created before this, as the builder places them among
    // the text fields.
    _fields = new DialogFields(*this, texts, [this, &parent](QDialog&, const QList<TextField*>& fields) {
        const QStringList labels{QStringLiteral("Full name"),
                                 QStringLiteral("Date of birth (YYYY-MM-DD)"),
                                 QStringLiteral("Phone"),
                                 QStringLiteral("ID or passport number"),
                                 QStringLiteral("Address"),
                                 QStringLiteral("Emergency contact"),
                                 QStringLiteral("Preferred language"),
                                 QStringLiteral("Communication choices")};
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        for (qsizetype i = 0; i < fields.size(); ++i) {
            fields[i]->setLabel(labels[i]);
            fields[i]->setObjectName(editedColumns()[i]);
            layout->addWidget(fields[i]);
            // Keeps the type directly under the number it describes: identityNumber is 3, so it
            // follows the fourth field.
            if (i == identityNumber) layout->addWidget(captioned(QStringLiteral("Identity type"), _identityType));
        }
        layout->addWidget(_provisional);
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("dialogContent"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(content);
        content->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        // All of the form where the window allows, scrolling beyond that.
        scroll->setFixedHeight(std::min(content->sizeHint().height(), parent.height() * 2 / 3));
        return scroll;
    });
    frame->addWidget(_fields);
    auto* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* saveButton = filledButton(QStringLiteral("Save changes"), QStringLiteral("saveChanges"));
    connect(saveButton, &QPushButton::clicked, this, &PatientEditDialog::save);
    setDefaultButton(saveButton);
    frame->addLayout(dialogButtons({cancel, saveButton}));
    setFixedWidth(t.size.editFileDialog);
    // Possible only now that _fields exists; typing starts in the full name.
    _fields->fields()[name]->setFocus();
}

void PatientEditDialog::save() {
    // The indexes below are the Field values, so this relies on the fields keeping the order of
    // editedColumns.
    const QList<TextField*>& f = _fields->fields();
    const QString identity = f[identityNumber]->text();
    // An exception from the update skips accept, so the dialog is not closed over values that were
    // not stored.
    attempt([&] {
        _store.updatePatient(_practice, _file,
                             {.name = f[name]->text(),
                              .dob = f[dob]->text().trimmed(),
                              .phone = f[phone]->text(),
                              .identityNumber = identity,
                              .identityType = identity.trimmed().isEmpty() ? QString() : _identityType->currentText(),
                              .address = f[address]->text(),
                              .emergencyContact = f[emergencyContact]->text(),
                              .preferredLanguage = f[preferredLanguage]->text(),
                              .communicationChoices = f[communicationChoices]->text(),
                              .provisional = _provisional->isChecked()});
        // Emits accepted, on which the patient file page redraws itself; this must therefore
        // follow the update.
        accept();
    });
}

}  // namespace qb
