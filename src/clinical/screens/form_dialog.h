#pragma once

#include "clinical/screens/diary_dialog.h"

#include <QString>
#include <functional>

class QLabel;
class QPlainTextEdit;

namespace qb {

class TextField;

// A form of the follow-up and disclosure screens, built by the screen that opens it: the diary dialogs' frame with
// fields added in order and "Cancel" and one confirming button. It owns its fields and goes, with them, when it closes.
class FormDialog : public DiaryDialog {
    Q_OBJECT
public:
    using DiaryDialog::addButton;
    using DiaryDialog::DiaryDialog;

    TextField* addField(const QString& label, const QString& name, const QString& initial = {},
                        const QString& hint = {});
    QPlainTextEdit* addNotes(const QString& caption, const QString& name, int lines);
    QLabel* addText(const QString& text, const QString& name);
    void addWidget(QWidget* widget);
    // Adds the buttons. Confirming runs save and closes the dialog; a failure keeps it open with all that was typed,
    // its text on the error line and handed to failed, when given.
    void finish(const QString& cancelText, const QString& confirmText, std::function<void()> save,
                std::function<void(const QString&)> failed = {});
};

}  // namespace qb
