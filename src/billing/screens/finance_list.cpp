/*
 * Builds the two-line entries of a finance list and the scroll area that holds them, each returned
 * without a parent for the caller to place.
 */
#include "billing/screens/finance_list.h"

#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qb {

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
    // The selector is built from the list's present name, so the name must be set before the call.
    // It clears the background that setWidget switches on for the list.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #%1 { background: transparent; }").arg(list->objectName()));
    return scroll;
}

}  // namespace qb
