#pragma once

#include "ui/material_dialog.h"

#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace qb {

class TextField;

// What every dialog of the claims screen shares: a title over scrolling content, "Cancel" and the confirm button.
// The dialog goes when it closes, with the fields it owns. Confirming runs the confirm step with the dialog still
// open: the step reads what was typed and either shows a message in the dialog or closes it and acts.
class ClaimDialog : public MaterialDialog {
    Q_OBJECT
public:
    ClaimDialog(QWidget& parent, const QString& name, const QString& title);

    QVBoxLayout& content() { return *_content; }
    TextField* addField(const QString& label, const QString& name, const QString& initial = {},
                        const QString& hint = {});
    QLabel* addText(const QString& text, const QString& name);
    // Adds the buttons and opens the dialog.
    void finish(const QString& confirmText, std::function<void()> confirm);
    // A refusal of the dialog's own checks, under the content; the next one replaces it.
    void showMessage(const QString& text);

private:
    QVBoxLayout* _content;
    QScrollArea* _scroll;
    QLabel* _message;
};

}  // namespace qb

namespace qb {

struct LineCode;

// SYSTEM:CODE as typed: exactly two parts around one colon, each trimmed, letter case kept; none otherwise.
std::optional<LineCode> typedLineCode(const QString& text);

}  // namespace qb
