/*
 * Fills a dialog's body from top to bottom with inputs and texts, then ends it with a cancel and a
 * confirm button. addField and addNotes return their widgets so that the caller's save step can
 * read them when confirm runs it.
 */
#include "clinical/screens/form_dialog.h"

#include "clinical/screens/diary_parts.h"
#include "ui/action_guard.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

TextField* FormDialog::addField(const QString& label, const QString& name, const QString& initial,
                                const QString& hint) {
    TextField* field = namedField(label, name);
    field->setText(initial);
    field->setPlaceholderText(hint);
    body().addWidget(field);
    return field;
}

QPlainTextEdit* FormDialog::addNotes(const QString& caption, const QString& name, int lines) {
    auto* notes = new QPlainTextEdit;
    notes->setObjectName(name);
    notes->setTabChangesFocus(true);
    notes->setFont(theme().font(theme().type.body));
    // Measured after the font is set, since the height follows from it: 3 lines at a spacing of 18
    // with a padding of 8 give 54 + 16 = 70.
    notes->setFixedHeight(QFontMetrics(notes->font()).lineSpacing() * lines + 2 * theme().size.fieldPadding);
    body().addWidget(captioned(caption, notes));
    return notes;
}

QLabel* FormDialog::addText(const QString& text, const QString& name) {
    QLabel* label = supportingText(text, name);
    body().addWidget(label);
    return label;
}

void FormDialog::addWidget(QWidget* widget) { body().addWidget(widget); }

void FormDialog::finish(const QString& cancelText, const QString& confirmText, std::function<void()> save,
                        std::function<void(const QString&)> failed) {
    connect(addButton(cancelText, QStringLiteral("cancel")), &QPushButton::clicked, this, &QDialog::reject);
    connect(addButton(confirmText, QStringLiteral("confirm"), true), &QPushButton::clicked, this,
            [this, save = std::move(save), failed = std::move(failed)] {
                // accept comes after save, so a save that throws leaves the dialog open with its
                // entries. failed may be empty, and calling an empty std::function would throw.
                runAction(
                    [&] {
                        save();
                        accept();
                    },
                    [&](const QString& text) {
                        showRefusal(text);
                        if (failed) failed(text);
                    });
            });
    // Comes last so that both buttons already exist; add the inputs before calling finish.
    orderTabsAsDrawn(*this);
}

}  // namespace qb
