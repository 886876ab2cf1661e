/*
 * Builds two dialogs that collect typed text, hand it to the store and keep the id that comes back
 * for the opener to read. Each constructor sets the title, makes its inputs and has frame put them
 * above the buttons; the confirm button leads to _save. A failed save leaves by an exception
 * before accept, so the dialog stays open with its text. Registration adds a second step: a
 * Duplicate from the store is remembered, and pressing the button again repeats the save with that
 * match acknowledged, unless an edit drops it first.
 */
#include "shell/registration_dialogs.h"

#include "store/duplicate.h"
#include "store/errors.h"
#include "store/formatters.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qb {

namespace {

// Positions in _fields, so the order must match the captions and names lists in the
// RegisterPatientDialog constructor. The identity document type has no entry because it is a
// drop-down with its own member.
enum Field { name, dob, phone, identityNumber, address, emergencyContact, preferredLanguage, communicationChoices };

// Title, content and the two buttons, the way both registration dialogs are laid out.
// Enter presses the confirm button unless the dialog routes Enter itself.
QPushButton* frame(MaterialDialog& dialog, QWidget* content, const QString& confirmText, bool enterConfirms) {
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->setSpacing(14);
    // The headline is read from the window title, so callers must set the title before calling
    // frame.
    layout->addWidget(headline(dialog.windowTitle(), QStringLiteral("dialogTitle")));
    layout->addWidget(content, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("cancel"));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* confirm = filledButton(confirmText, QStringLiteral("confirm"));
    if (enterConfirms) dialog.setDefaultButton(confirm);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    return confirm;
}

}  // namespace

RegisterPatientDialog::RegisterPatientDialog(QWidget& parent, Store& store, Id practice)
    : MaterialDialog(parent, OutsideClick::Ignored), _store(store), _practice(practice) {
    setObjectName(QStringLiteral("registerPatientDialog"));
    setWindowTitle(QStringLiteral("Register patient"));
    // The dialog deletes itself once closed, so file() has to be read while handling its accepted
    // or finished signal.
    setAttribute(Qt::WA_DeleteOnClose);
    const QStringList captions{QStringLiteral("Full name"),
                               QStringLiteral("Date of birth"),
                               QStringLiteral("Phone (optional)"),
                               QStringLiteral("ID or passport number (optional)"),
                               QStringLiteral("Address (optional)"),
                               QStringLiteral("Emergency contact (optional)"),
                               QStringLiteral("Preferred language (optional)"),
                               QStringLiteral("Communication choices (optional)")};
    const QStringList names{QStringLiteral("fullName"),
                            QStringLiteral("dateOfBirth"),
                            QStringLiteral("phone"),
                            QStringLiteral("identityNumber"),
                            QStringLiteral("address"),
                            QStringLiteral("emergencyContact"),
                            QStringLiteral("preferredLanguage"),
                            QStringLiteral("communicationChoices")};
    auto* content = new QWidget;
    auto* fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    // The fields have no parent until a layout takes them; one left out of both placing loops
    // below would never show.
    for (qsizetype i = 0; i < captions.size(); ++i) {
        auto* field = new TextField(captions[i]);
        field->setObjectName(names[i]);
        _fields.append(field);
    }
    _fields[dob]->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    _identityType = new DropDown;
    _identityType->setObjectName(QStringLiteral("identityType"));
    _identityType->addItems({QStringLiteral("South African ID"), QStringLiteral("Passport")});
    _provisional = new QCheckBox(QStringLiteral("Provisional registration"));
    _provisional->setObjectName(QStringLiteral("provisional"));
    for (int i : {name, dob, phone}) fields->addWidget(_fields[i]);
    fields->addWidget(captioned(QStringLiteral("Identity document type"), _identityType));
    for (int i : {identityNumber, address, emergencyContact, preferredLanguage, communicationChoices})
        fields->addWidget(_fields[i]);
    fields->addWidget(_provisional);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("dialogContent"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    // QScrollArea::setWidget turns background filling on for its widget, so this has to come after
    // it, or the content would paint over the dialog's own background.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);

    // Its messages include the caution about a possible duplicate.
    setRefusalColour(theme().warning);
    _confirm = frame(*this, scroll, QStringLiteral("Save patient"), false);
    connect(_confirm, &QPushButton::clicked, this, &RegisterPatientDialog::_save);
    // Enter moves on from the name and the birth date, and saves from the phone.
    connect(_fields[name], &QLineEdit::returnPressed, this, [this] { _fields[dob]->setFocus(); });
    connect(_fields[dob], &QLineEdit::returnPressed, this, [this] { _fields[phone]->setFocus(); });
    connect(_fields[phone], &QLineEdit::returnPressed, this, &RegisterPatientDialog::_save);
    // Edits to these four drop a remembered match; changes to the address, document type or other
    // inputs leave it standing.
    for (int i : {name, dob, phone, identityNumber})
        connect(_fields[i], &QLineEdit::textEdited, this, &RegisterPatientDialog::_forgetMatch);
    setFixedWidth(theme().size.narrowDialog);
    _fields[name]->setFocus();
}

// The first press passes false to registerPatient. If the store throws Duplicate for file 12, that
// id lands in _duplicate and the button changes; the next press passes true, which asks for a
// separate file despite the match.
void RegisterPatientDialog::_save() {
    const QString identity = _fields[identityNumber]->text();
    // A number of only spaces counts as none, so the type is left blank too instead of recording
    // the drop-down's selection. Only the birth date is passed on trimmed.
    const PatientDetails details{
        .name = _fields[name]->text(),
        .dob = _fields[dob]->text().trimmed(),
        .phone = _fields[phone]->text(),
        .identityNumber = identity,
        .identityType = identity.trimmed().isEmpty() ? QString() : _identityType->currentText(),
        .address = _fields[address]->text(),
        .emergencyContact = _fields[emergencyContact]->text(),
        .preferredLanguage = _fields[preferredLanguage]->text(),
        .communicationChoices = _fields[communicationChoices]->text(),
        .provisional = _provisional->isChecked(),
    };
    attempt([&] {
        try {
            // _file is set before accept, so code that reacts to the closing can already read it.
            _file = _store.registerPatient(_practice, details, _duplicate.has_value());
            accept();
        } catch (const Duplicate& match) {
            _duplicate = match.file();
            _confirm->setText(QStringLiteral("Create separate file"));
            // A throw inside a handler is not caught by the other handlers of the same try, so
            // this goes straight out to attempt.
            throw UserError(QStringLiteral("Same name and birth date as file ") + fileNo(match.file()) +
                            QStringLiteral(". Check before creating a separate file."));
        } catch (const DatabaseError&) {
            throw UserError(QStringLiteral("Unable to save. Check your local database."));
        }
    });
}

void RegisterPatientDialog::_forgetMatch() {
    // A match is remembered only together with a message, so an empty refusal means there is
    // nothing to undo. Other refusals are cleared by the same edit.
    if (refusal().isEmpty()) return;
    showRefusal(QString());
    // From here the next save passes false again, so a match with the edited details is reported
    // anew.
    _duplicate.reset();
    _confirm->setText(QStringLiteral("Save patient"));
}

CreatePracticeDialog::CreatePracticeDialog(QWidget& parent, Store& store)
    : MaterialDialog(parent, OutsideClick::Ignored), _store(store) {
    setObjectName(QStringLiteral("createPracticeDialog"));
    setWindowTitle(QStringLiteral("Create local practice"));
    setAttribute(Qt::WA_DeleteOnClose);
    _name = new TextField(QStringLiteral("Practice name"));
    _name->setObjectName(QStringLiteral("practiceName"));
    QPushButton* confirm = frame(*this, _name, QStringLiteral("Create practice"), true);
    connect(confirm, &QPushButton::clicked, this, &CreatePracticeDialog::_save);
    connect(_name, &QLineEdit::textEdited, this, [this] { showRefusal(QString()); });
    setFixedWidth(theme().size.dialogWidth);
    _name->setFocus();
}

void CreatePracticeDialog::_save() {
    attempt([&] {
        try {
            // The new id must be in place before accept, for the same reason as _file above.
            _practice = _store.addPractice(_name->text());
            accept();
        } catch (const DatabaseError&) {
            // Practice names are unique without regard to letter case.
            throw UserError(QStringLiteral("Check for an existing practice with this name."));
        }
    });
}

}  // namespace qb
