#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qb {

struct GateDialogContent {
    QString name;
    QString title;
    QString text;
    QWidget* extra;  // placed between the text and the fields, or none
    QStringList captions;
    QStringList fieldNames;
    QStringList initialTexts;
    QString cancelText;
    QString confirmText;
    bool closesOnClickOutside;  // as its cancel button would
};

// A modal dialog of the sign-in gate in the shell's look: headline, text, captioned fields, a red error line and
// two buttons. The fields belong to DialogFields and go with the dialog; read them before it closes.
struct GateDialog {
    QDialog* dialog = nullptr;
    QList<QLineEdit*> fields;
    QLabel* error = nullptr;
    QPushButton* confirm = nullptr;

    static GateDialog make(QWidget& parent, const GateDialogContent& content);

    void showError(const QString& text) const;
    // Opens the dialog with the keys in its first field.
    void open() const;
    // On confirm, a new secret typed twice: differing texts are refused with the given sentence, otherwise save
    // runs and the dialog is accepted. A failure of save is shown on the error line and the dialog stays open.
    void saveWhenRepeated(qsizetype entered, qsizetype repeated, const QString& differ,
                          std::function<void()> save) const;
};

}  // namespace qb
