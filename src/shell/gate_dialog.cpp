#include "shell/gate_dialog.h"

#include "ui/action_guard.h"
#include "ui/material_dialog.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

GateDialog GateDialog::make(QWidget& parent, const GateDialogContent& content) {
    const Theme& t = theme();
    GateDialog built;
    built.dialog = new MaterialDialog(parent, content.closesOnClickOutside ? MaterialDialog::OutsideClick::Dismisses
                                                                           : MaterialDialog::OutsideClick::Ignored);
    built.dialog->setObjectName(content.name);
    built.dialog->setWindowTitle(content.title);
    built.dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* fields = new DialogFields(
        *built.dialog, content.initialTexts, [&](QDialog& context, const QList<QLineEdit*>& edits) -> QWidget* {
            auto* body = new QWidget;
            auto* layout = new QVBoxLayout(body);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(14);
            layout->addWidget(headline(content.title, QStringLiteral("dialogTitle")));
            layout->addWidget(supportingText(content.text, QStringLiteral("dialogText")));
            if (content.extra) layout->addWidget(content.extra);
            for (qsizetype i = 0; i < edits.size(); ++i) {
                edits[i]->setObjectName(content.fieldNames[i]);
                layout->addWidget(captioned(content.captions[i], edits[i]));
            }
            built.error = styledText(QString(), QStringLiteral("dialogError"), messageStyle(t.error));
            built.error->hide();
            layout->addWidget(built.error);

            auto* buttons = new QHBoxLayout;
            buttons->setSpacing(8);
            buttons->addStretch();
            auto* cancel = textButton(content.cancelText, QStringLiteral("cancel"));
            QObject::connect(cancel, &QPushButton::clicked, &context, &QDialog::reject);
            buttons->addWidget(cancel);
            built.confirm = filledButton(content.confirmText, QStringLiteral("confirm"));
            built.confirm->setDefault(true);
            buttons->addWidget(built.confirm);
            layout->addSpacing(6);
            layout->addLayout(buttons);
            return body;
        });
    built.fields = fields->fields();
    auto* layout = new QVBoxLayout(built.dialog);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->addWidget(fields);
    built.dialog->setFixedWidth(460);
    return built;
}

void GateDialog::showError(const QString& text) const {
    error->setText(text);
    error->show();
}

void GateDialog::open() const {
    dialog->open();
    fields.first()->setFocus();
}

void GateDialog::saveWhenRepeated(qsizetype entered, qsizetype repeated, const QString& differ,
                                  std::function<void()> save) const {
    QObject::connect(confirm, &QPushButton::clicked, dialog, [self = *this, entered, repeated, differ, save] {
        runAction(
            [&] {
                if (self.fields[entered]->text() != self.fields[repeated]->text()) {
                    self.showError(differ);
                    return;
                }
                save();
                self.dialog->accept();
            },
            [&](const QString& text) { self.showError(text); });
    });
}

}  // namespace qb
