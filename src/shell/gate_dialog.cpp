/*
 * Builds the sign-in gate's modal dialogs from a description and hands back a small struct of
 * pointers into the result. GateDialog::make lays out the widgets and names the fields; field()
 * later finds one by that name, and showError fills the shared error line. A caller makes the
 * dialog, connects its confirm button, either itself or through saveWhenRepeated, and then opens
 * it. The struct owns nothing: the dialog deletes itself on closing, which leaves the pointers in
 * every copy dangling.
 */
#include "shell/gate_dialog.h"

#include "ui/action_guard.h"
#include "ui/material_dialog.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qb {

namespace {

constexpr int kPinMaxLength = 8;

}  // namespace

void shapeEntry(TextField& field, GateEntry entry) {
    switch (entry) {
        case GateEntry::Text:
            return;
        case GateEntry::Secret:
            maskEntry(field);
            return;
        case GateEntry::Pin:
            maskEntry(field);
            field.setMaxLength(kPinMaxLength);
            // This call replaces the field's whole set of hints, so a hint still wanted must be
            // listed here. Hints address input methods such as an on-screen keyboard; the length
            // cap comes from setMaxLength.
            field.setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
            return;
        case GateEntry::RecoveryKey:
            recoveryKeyEntry(field);
            return;
    }
}

GateDialog GateDialog::make(QWidget& parent, const GateDialogContent& content) {
    const Theme& t = theme();
    GateDialog built;
    built.dialog = new MaterialDialog(parent, content.closesOnClickOutside ? MaterialDialog::OutsideClick::Dismisses
                                                                           : MaterialDialog::OutsideClick::Ignored);
    built.dialog->setObjectName(content.name);
    built.dialog->setWindowTitle(content.title);
    built.dialog->setAttribute(Qt::WA_DeleteOnClose);
    QStringList initialTexts;
    for (const GateField& field : content.fields) initialTexts << field.initialText;
    // The builder sets built.error and built.confirm and captures this function's locals by
    // reference, so it has to run inside the DialogFields constructor; setDefaultButton below
    // already needs the confirm button.
    auto* fields = new DialogFields(
        *built.dialog, initialTexts, [&](QDialog& context, const QList<TextField*>& edits) -> QWidget* {
            auto* body = new QWidget;
            auto* layout = new QVBoxLayout(body);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(14);
            layout->addWidget(headline(content.title, QStringLiteral("dialogTitle")));
            if (!content.text.isEmpty()) layout->addWidget(supportingText(content.text, QStringLiteral("dialogText")));
            // The layout reparents extra to body, so every dialog needs an extra widget of its
            // own.
            if (content.extra) layout->addWidget(content.extra);
            for (qsizetype i = 0; i < edits.size(); ++i) {
                const GateField& field = content.fields[static_cast<std::size_t>(i)];
                // field() searches by this object name and takes the first match, so the names
                // within one dialog must differ.
                edits[i]->setObjectName(field.name);
                edits[i]->setLabel(field.label);
                shapeEntry(*edits[i], field.entry);
                layout->addWidget(edits[i]);
            }
            built.error = styledText(QString(), QStringLiteral("dialogError"), t.type.message, t.error);
            built.error->hide();
            layout->addWidget(built.error);

            auto* buttons = new QHBoxLayout;
            buttons->setSpacing(8);
            buttons->addStretch();
            auto* cancel = textButton(content.cancelText, QStringLiteral("cancel"));
            QObject::connect(cancel, &QPushButton::clicked, &context, &QDialog::reject);
            buttons->addWidget(cancel);
            built.confirm = filledButton(content.confirmText, QStringLiteral("confirm"));
            buttons->addWidget(built.confirm);
            layout->addSpacing(6);
            layout->addLayout(buttons);
            return body;
        });
    built.fields = fields->fields();
    built.dialog->setDefaultButton(built.confirm);
    auto* layout = new QVBoxLayout(built.dialog);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->addWidget(fields);
    built.dialog->setFixedWidth(t.size.dialogWidth);
    return built;
}

TextField& GateDialog::field(const QString& name) const {
    return **std::find_if(fields.begin(), fields.end(), [&](TextField* field) { return field->objectName() == name; });
}

void GateDialog::showError(const QString& text) const {
    error->setText(text);
    error->show();
}

void GateDialog::open() const {
    dialog->open();
    fields.first()->setFocus();
}

void GateDialog::saveWhenRepeated(const QString& entered, const QString& repeated, const QString& differ,
                                  std::function<void()> save) const {
    // The lambda holds its own copy of the struct, since the caller's may be gone by the time of
    // the click, and the dialog as context ends the connection with it. Call this once per dialog:
    // a further call adds a further connection, and one click would run them all.
    QObject::connect(confirm, &QPushButton::clicked, dialog, [self = *this, entered, repeated, differ, save] {
        runAction(
            [&] {
                if (self.field(entered).text() != self.field(repeated).text()) {
                    self.showError(differ);
                    return;
                }
                save();
                // accept comes after save, so an exception from save skips it and leaves the
                // dialog open for another try.
                self.dialog->accept();
            },
            [&](const QString& text) { self.showError(text); });
    });
}

}  // namespace qb
