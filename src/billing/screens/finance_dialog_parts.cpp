/*
 * Supplies the shared pieces of the finance dialogs: their set-up, foot buttons, record lists and
 * error reporting. A dialog usually takes its layout from financeDialogLayout, adds its content,
 * and ends with addDialogButtons. Scrolling lists are wrapped by scrolledList, which expects the
 * list to have its name and layout already.
 */
#include "billing/screens/finance_dialog_parts.h"

#include "billing/screens/finance_status_sink.h"
#include "ui/material_dialog.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

void attemptReported(MaterialDialog& dialog, FinanceStatusSink& status, const std::function<void()>& action) {
    // Taken before the attempt, which may change the dialog's refusal. If the first try reported
    // "Enter a valid amount" and the second succeeds, that text is the one withdrawn.
    const QString earlier = dialog.refusal();
    bool refused = false;
    // The flag tells the two outcomes apart: a refusal reports its own text and skips the
    // withdrawal below.
    dialog.attempt(action, [&](const QString& text) {
        refused = true;
        status.reportIfShown(text);
    });
    if (!refused) status.withdrawIfShown(earlier);
}

QVBoxLayout* financeDialogLayout(MaterialDialog& dialog, const QString& name, const QString& title) {
    dialog.setObjectName(name);
    dialog.setWindowTitle(title);
    // The dialog must therefore be created with new, and pointers to it are not valid once it has
    // closed and been deleted.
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
    // Starts as the dismissing button and is replaced when there is an action text, so the default
    // button and the return value follow the same choice.
    QPushButton* main = textButton(dismissText, dismissName);
    QObject::connect(main, &QPushButton::clicked, &dialog, &QDialog::reject);
    buttons->addWidget(main);
    if (!actionText.isEmpty()) {
        // Left unconnected: the caller connects the returned button to its own action.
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

QToolButton* iconButton(const QString& name, QStyle::StandardPixmap icon, const QString& tooltip) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(button->style()->standardIcon(icon));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    return button;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(theme().hairline.name()));
    return line;
}

QVBoxLayout* addRecordList(QVBoxLayout& layout, const QString& name, int maxHeight) {
    auto* list = new QWidget;
    list->setObjectName(name);
    auto* records = new QVBoxLayout(list);
    records->setContentsMargins(0, 0, 0, 0);
    records->setSpacing(10);
    QScrollArea* scroll = scrolledList(list);
    // A maximum rather than a fixed height, so a short list need not take up all of it.
    scroll->setMaximumHeight(maxHeight);
    layout.addWidget(scroll);
    return records;
}

QHBoxLayout* addRecordRow(QVBoxLayout& list, const QString& name, QWidget* entry) {
    auto* record = new QWidget;
    record->setObjectName(name);
    auto* row = new QHBoxLayout(record);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the entry the spare width and pushes buttons added later to the right
    // edge.
    row->addWidget(entry, 1);
    list.addWidget(record);
    return row;
}

QScrollArea* scrolledList(QWidget* list) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area takes ownership of the list. Qt wants the list's layout in place before this call,
    // and it turns on the list's background filling.
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    // Undoes that filling for the area and for this list by name. The object name must be set
    // beforehand, since it is copied into the selector now.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #%1 { background: transparent; }").arg(list->objectName()));
    return scroll;
}

}  // namespace qb
