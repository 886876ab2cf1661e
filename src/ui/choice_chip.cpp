/*
 * Provides a button that shortens its text to fit and a layout that wraps items into rows. The
 * chip reports a small minimum width, which lets a narrow window squeeze it, and elides the text
 * when painting. The layout measures and places through the same arrange, so the height it
 * promises for a width is the height it then uses.
 */
#include "ui/choice_chip.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace qb {

ChoiceChip::ChoiceChip(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setCheckable(true);
    // Inside a dialog a push button is auto-default, and Enter would then press the chip.
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setToolTip(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ChoiceChip::minimumSizeHint() const {
    // Room for the start of the text and the ellipsis; the rest may be cut.
    const QSize full = sizeHint();
    // A hint of 200 by 32 gives a minimum width of 96; a chip only 60 wide keeps its 60.
    return QSize(std::min(full.width(), full.height() * 3), full.height());
}

void ChoiceChip::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // Only the style option gets the cut text; text() stays whole.
    option.text = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    painter.drawControl(QStyle::CE_PushButton, option);
}

FlowLayout::FlowLayout(int spacing) {
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

// A layout owns its items, and QLayout does not delete them itself.
FlowLayout::~FlowLayout() { qDeleteAll(_items); }

void FlowLayout::addItem(QLayoutItem* item) { _items.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

QSize FlowLayout::sizeHint() const {
    QSize size;
    for (const QLayoutItem* item : _items) size = size.expandedTo(item->sizeHint());
    return size;
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : _items) size = size.expandedTo(item->minimumSize());
    return size;
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem* item : _items) {
        const QSize hint = item->sizeHint();
        const int width = std::min(hint.width(), rect.width());
        // The first item of a row never wraps, so a too wide one cannot leave an empty row.
        // QRect::right() is x + width - 1, hence the + 1. With 200 of width and spacing 8, items
        // of 90, 90 and 60 end at 90, 188 and 256, so the third starts a new row.
        if (x > rect.x() && x + width > rect.right() + 1) {
            x = rect.x();
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        if (place) item->setGeometry(QRect(QPoint(x, y), QSize(width, hint.height())));
        x += width + spacing();
        rowHeight = std::max(rowHeight, hint.height());
    }
    return y + rowHeight - rect.y();
}

}  // namespace qb
