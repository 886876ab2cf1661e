/*
 * Builds the frame shared by the diary's dialogs and the confirmation made from it. The
 * constructor lays out a title, a body and a row of buttons, which subclasses then fill through
 * body and addButton. A list in the body is refilled by calling clearList, adding entries to the
 * layout from addList, and then calling fitList, which sets the height from what the layout holds
 * at that moment.
 */
#include "clinical/screens/diary_dialog.h"

#include "ui/action_guard.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace qb {

DiaryDialog::DiaryDialog(QWidget& parent, const QString& objectName, const QString& title)
    : MaterialDialog(parent, OutsideClick::Ignored) {
    const Theme& t = theme();
    // Callers create these dialogs with new, open them and keep no owner; closing is what frees
    // them.
    setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout* layout = dialogFrame(*this, objectName, title);
    // Looked up by the object name of the frame's title label, because dialogFrame returns only
    // the layout; setTitle relies on it being found.
    _title = findChild<QLabel*>(QStringLiteral("dialogTitle"));
    _body = new QVBoxLayout;
    _body->setSpacing(12);
    layout->addLayout(_body);
    // Filled as the dialog adds its buttons.
    _buttons = dialogButtons({});
    layout->addLayout(_buttons);
    setFixedWidth(t.size.dialogWidth);
}

void DiaryDialog::setTitle(const QString& title) {
    setWindowTitle(title);
    _title->setText(title);
}

QPushButton* DiaryDialog::addButton(const QString& text, const QString& name, bool main) {
    QPushButton* button = main ? filledButton(text, name) : textButton(text, name);
    _buttons->addWidget(button);
    if (main) setDefaultButton(button);
    return button;
}

QVBoxLayout* DiaryDialog::addList(const QString& name) {
    auto* entries = new QWidget;
    entries->setObjectName(name);
    auto* list = new QVBoxLayout(entries);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(entries);
    // On the dialog's own surface.
    scroll->viewport()->setAutoFillBackground(false);
    // The name goes into the style selector as an id, so it has to be usable there as well as
    // being the object name.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #%1 { background: transparent; }").arg(name));
    _body->addWidget(scroll);
    return list;
}

void DiaryDialog::clearList(QVBoxLayout& list) {
    // takeAt hands the item over, and a layout item does not own its widget, so both are deleted.
    // Layout items without a widget give null, which delete accepts.
    while (QLayoutItem* item = list.takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void DiaryDialog::fitList(QVBoxLayout& list) {
    QWidget* entries = list.parentWidget();
    // Climbs from the entries to the scroll area's viewport and on to the scroll area, the nesting
    // addList made. A layout from elsewhere would not fit this path.
    auto* scroll = qobject_cast<QScrollArea*>(entries->parentWidget()->parentWidget());
    const QMargins margins = layout()->contentsMargins();
    const int width = this->width() - margins.left() - margins.right();
    // Entries added to an open dialog show only on the next turn of the event loop; they count now.
    for (int i = 0; i < list.count(); ++i)
        if (QWidget* entry = list.itemAt(i)->widget()) entry->show();
    // Wrapped texts need more height in a narrow list, so the height is asked for at the real
    // width where the entries support it.
    const int needed = entries->hasHeightForWidth() ? entries->heightForWidth(width) : entries->sizeHint().height();
    // With a parent 900 high the limit is 300: entries needing 180 get 180, and entries needing
    // 500 get 300 and scroll.
    scroll->setFixedHeight(std::min(needed, parentWidget()->height() / 3));
}

QWidget* DiaryDialog::listEntry(const QString& name, const QString& first, const QString& second,
                                const QList<QPushButton*>& buttons) {
    const Theme& t = theme();
    auto* entry = new QWidget;
    entry->setObjectName(name);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(styledText(first, QStringLiteral("entryTitle"), t.type.emphasis, t.ink));
    lines->addWidget(styledText(second, QStringLiteral("entryDetail"), t.type.message, t.muted));
    row->addLayout(lines, 1);
    for (QPushButton* button : buttons) row->addWidget(button, 0, Qt::AlignVCenter);
    return entry;
}

ConfirmDialog::ConfirmDialog(QWidget& parent, const QString& objectName, const QString& title, const QStringList& lines,
                             const QString& keepText, const QString& confirmText, Consequence consequence)
    : DiaryDialog(parent, objectName, title) {
    // The facts are named line0, line1 and so on, in the order given.
    for (qsizetype i = 0; i < lines.size(); ++i)
        body().addWidget(styledText(lines[i], QStringLiteral("line%1").arg(i), theme().type.body, theme().ink));
    QPushButton* keep = addButton(keepText, QStringLiteral("keep"));
    connect(keep, &QPushButton::clicked, this, &QDialog::reject);
    if (consequence == Consequence::Destructive) setSafeButton(keep);
    connect(addButton(confirmText, QStringLiteral("confirm"), true), &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace qb
