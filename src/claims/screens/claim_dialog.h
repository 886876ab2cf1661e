#pragma once

#include "store/store.h"
#include "ui/material_dialog.h"

#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace qb {

class Claims;
class TextField;
struct LineCode;

// What every dialog of the claims screen shares: a title over scrolling content, "Cancel" and the confirm button.
// The dialog goes when it closes, with the fields it owns. Confirming runs the confirm step with the dialog still
// open: the step reads what was typed and either shows a message in the dialog or closes it and acts.
class ClaimDialog : public MaterialDialog {
    Q_OBJECT
public:
    ClaimDialog(Claims& screen, const QString& name, const QString& title);

    QVBoxLayout& content() { return *_content; }
    TextField* addField(const QString& label, const QString& name, const QString& initial = {},
                        const QString& hint = {});
    // A field of at most limit characters with a counter of those typed under it.
    TextField* addCountedField(const QString& label, const QString& name, int limit);
    QLabel* addText(const QString& text, const QString& name);
    // Adds the buttons and opens the dialog.
    void finish(const QString& confirmText, std::function<void()> confirm);
    // A refusal of the dialog's own checks, under the content; the next one replaces it.
    void showMessage(const QString& text);

protected:
    Claims& screen() { return _screen; }
    Store& store();
    // Closes the dialog, then runs the action and shows its sentence, or its failure, in the screen's status line.
    void closeAndRun(const std::function<QString()>& action);

private:
    Claims& _screen;
    QVBoxLayout* _content;
    QScrollArea* _scroll;
    QLabel* _message;
};

// SYSTEM:CODE as typed: exactly two parts around one colon, each trimmed, letter case kept; none otherwise.
std::optional<LineCode> typedLineCode(const QString& text);

}  // namespace qb
