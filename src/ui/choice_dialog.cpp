/*
 * Asks a question with one button per answer and reports the name of the answer clicked. ask
 * returns at once; the result arrives through the callback when the dialog finishes. A click
 * stores the name and then accepts, in that order, because the finished handler reads it.
 */
#include "ui/choice_dialog.h"

#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qb {

ChoiceDialog::ChoiceDialog(QWidget& parent, const QString& name, const QString& title, const QString& text,
                           const std::vector<Choice>& choices)
    : MaterialDialog(parent, OutsideClick::Dismisses) {
    QVBoxLayout* layout = dialogFrame(*this, name, title);
    layout->addWidget(supportingText(text, QStringLiteral("dialogText")));
    QList<QPushButton*> buttons;
    for (const Choice& choice : choices) {
        QPushButton* button =
            choice.main ? filledButton(choice.text, choice.name) : textButton(choice.text, choice.name);
        if (choice.main) {
            setDefaultButton(button);
            // With several main choices the last one gets the focus.
            _main = button;
        }
        // The name is copied into the handler, since the caller's list may be gone by the time of
        // the click.
        connect(button, &QPushButton::clicked, this, [this, name = choice.name] {
            _chosen = name;
            accept();
        });
        buttons.append(button);
    }
    QHBoxLayout* row = dialogButtons(buttons);
    layout->addLayout(row);
    // Wider than usual when the answers need it, so that none of them is cut.
    const QMargins margins = layout->contentsMargins();
    // An answer row of 700 with margins of 24 on both sides asks for 748, and the larger of that
    // and the theme's width wins.
    setFixedWidth(std::max(theme().size.wideDialogWidth, row->sizeHint().width() + margins.left() + margins.right()));
}

void ChoiceDialog::showEvent(QShowEvent* event) {
    MaterialDialog::showEvent(event);
    // Keys start on the main answer, which Enter also gives.
    if (_main) _main->setFocus(Qt::OtherFocusReason);
}

void ChoiceDialog::ask(QWidget& parent, const QString& name, const QString& title, const QString& text,
                       const std::vector<Choice>& choices, std::function<void(const QString& chosen)> done) {
    auto* dialog = new ChoiceDialog(parent, name, title, text, choices);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Also runs when the dialog is dismissed; no click has then set _chosen, so done gets its
    // initial value.
    connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)] { done(dialog->chosen()); });
    dialog->open();
}

}  // namespace qb
