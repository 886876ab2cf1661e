#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <vector>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace qb {

class MaterialDialog;
class TextField;

// What a text field of the sign-in gate takes.
enum class GateEntry {
    Text,
    Secret,       // a passphrase, masked
    Pin,          // masked, at most eight digits
    RecoveryKey,  // the recovery key's hint and fixed-width face
};

// Makes a text field take one kind of entry.
void shapeEntry(TextField& field, GateEntry entry);

// One text field of a gate dialog.
struct GateField {
    QString name{};
    QString label{};
    QString initialText{};
    GateEntry entry = GateEntry::Text;
};

struct GateDialogContent {
    QString name;
    QString title;
    QString text;
    QWidget* extra;  // placed between the text and the fields, or none
    std::vector<GateField> fields;
    QString cancelText;
    QString confirmText;
    bool closesOnClickOutside;  // as its cancel button would
};

// A modal dialog of the sign-in gate in the shell's look: headline, text, labelled fields, a red error line and
// two buttons. The fields belong to DialogFields and go with the dialog; read them before it closes.
struct GateDialog {
    MaterialDialog* dialog = nullptr;
    QList<TextField*> fields;
    QLabel* error = nullptr;
    QPushButton* confirm = nullptr;

    static GateDialog make(QWidget& parent, const GateDialogContent& content);

    // The field of that name.
    TextField& field(const QString& name) const;
    void showError(const QString& text) const;
    // Opens the dialog with the keys in its first field.
    void open() const;
    // On confirm, a new secret typed twice: differing texts are refused with the given sentence, otherwise save
    // runs and the dialog is accepted. A failure of save is shown on the error line and the dialog stays open.
    void saveWhenRepeated(const QString& entered, const QString& repeated, const QString& differ,
                          std::function<void()> save) const;
};

}  // namespace qb
