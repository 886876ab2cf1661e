#include "billing/screens/finance_dialog_parts.h"

#include "ui/material_dialog.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qb {

QVBoxLayout* financeDialogLayout(MaterialDialog& dialog, const QString& name, const QString& title) {
    dialog.setObjectName(name);
    dialog.setWindowTitle(title);
    dialog.setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->setSpacing(14);
    layout->addWidget(headline(title, QStringLiteral("dialogTitle")));
    return layout;
}

QPushButton* addDialogButtons(MaterialDialog& dialog, QVBoxLayout& layout, const QString& dismissText,
                              const QString& dismissName, const QString& actionText, const QString& actionName) {
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    QPushButton* main = textButton(dismissText, dismissName);
    QObject::connect(main, &QPushButton::clicked, &dialog, &QDialog::reject);
    buttons->addWidget(main);
    if (!actionText.isEmpty()) {
        main = filledButton(actionText, actionName);
        buttons->addWidget(main);
    }
    dialog.setDefaultButton(main);
    layout.addSpacing(6);
    layout.addLayout(buttons);
    return main;
}

QWidget* listEntry(const QString& name, const QString& title, const QString& detail) {
    const Theme& t = theme();
    auto* entry = new QWidget;
    entry->setObjectName(name);
    auto* lines = new QVBoxLayout(entry);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(styledText(title, QStringLiteral("entryTitle"), t.type.emphasis, t.ink));
    lines->addWidget(styledText(detail, QStringLiteral("entryDetail"), t.type.body, t.muted));
    return entry;
}

QScrollArea* scrolledList(QWidget* list) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #%1 { background: transparent; }").arg(list->objectName()));
    return scroll;
}

}  // namespace qb
