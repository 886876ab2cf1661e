#include "claims/screens/reconciliation_list.h"

#include "ui/line_icons.h"
#include "ui/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <numeric>
#include <vector>

namespace qb {

namespace {

// The left edge and width of each column of the entry.
std::vector<QRect> columnRects(const QRect& area) {
    const int total = std::accumulate(std::begin(kColumnShares), std::end(kColumnShares), 0);
    std::vector<QRect> rects;
    int left = area.left();
    for (int share : kColumnShares) {
        const int width = area.width() * share / total;
        rects.emplace_back(left, area.top(), width, area.height());
        left += width;
    }
    return rects;
}

int padding() { return theme().size.fieldPadding; }

}  // namespace

void ReconciliationEntries::setEntries(int count, Maker make) {
    beginResetModel();
    _count = count;
    _make = std::move(make);
    endResetModel();
}

int ReconciliationEntries::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _count; }

QVariant ReconciliationEntries::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    const ReconciliationEntry e = entry(index.row());
    QStringList lines{e.first};
    if (!e.second.isEmpty()) lines << e.second;
    lines << e.columns;
    if (!e.button.isEmpty()) lines << e.button;
    return lines.join(QLatin1Char('\n'));
}

int ReconciliationDelegate::entryHeight() {
    const Theme& t = theme();
    return QFontMetrics(t.font(t.type.body)).height() * 2 + padding() * 3 / 2;
}

// No width of its own: the list lays each entry out across its viewport, so a scroll bar never widens it.
QSize ReconciliationDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {0, entryHeight()};
}

QRect ReconciliationDelegate::buttonRect(const QRect& entry, const QString& text) {
    const Theme& t = theme();
    const QFontMetrics metrics(t.font(t.type.button));
    const int width = metrics.horizontalAdvance(text) + 2 * t.size.fieldHeight / 2;
    const int height = t.size.fieldHeight * 3 / 4;
    return {entry.right() - padding() - width, entry.center().y() - height / 2, width, height};
}

void ReconciliationDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const Theme& t = theme();
    const auto& model = static_cast<const ReconciliationEntries&>(*index.model());
    const ReconciliationEntry e = model.entry(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect area = option.rect.adjusted(padding(), 0, -padding(), 0);
    painter->setPen(t.hairline);
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    if (option.state & QStyle::State_MouseOver && e.kind != ReconciliationEntry::Kind::heading)
        painter->fillRect(option.rect, t.hover);

    if (e.kind == ReconciliationEntry::Kind::heading) {
        painter->setFont(t.font(t.type.strong));
        painter->setPen(t.ink);
        painter->drawText(area.adjusted(0, 0, 0, -padding()), Qt::AlignLeft | Qt::AlignBottom, e.first);
        painter->restore();
        return;
    }

    const std::vector<QRect> columns = columnRects(area);
    QRect lines = e.kind == ReconciliationEntry::Kind::transaction ? columns.front() : area;
    if (e.kind == ReconciliationEntry::Kind::reviewItem) {
        const int icon = t.size.noteIcon;
        lineIcon(Glyph::warning, t.warning)
            .paint(painter, QRect(lines.left(), lines.center().y() - icon / 2, icon, icon));
        lines.setLeft(lines.left() + icon + padding());
    }
    if (!e.button.isEmpty()) lines.setRight(buttonRect(option.rect, e.button).left() - padding());
    if (e.kind == ReconciliationEntry::Kind::batch) lines.setRight(columns[1].left() + columns[1].width() / 2);
    const int half = option.rect.height() / 2;
    const QRect top(lines.left(), option.rect.top() + padding() / 2, lines.width(), half - padding() / 2);
    const QRect bottom(lines.left(), option.rect.top() + half, lines.width(), half - padding() / 2);
    painter->setFont(t.font(t.type.body));
    painter->setPen(t.ink);
    painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(e.first, Qt::ElideRight, top.width()));
    painter->setPen(t.muted);
    painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(e.second, Qt::ElideRight, bottom.width()));

    painter->setPen(t.ink);
    if (e.kind == ReconciliationEntry::Kind::transaction) {
        for (qsizetype i = 0; i < e.columns.size() && i + 1 < qsizetype(columns.size()); ++i) {
            const QRect cell = columns[size_t(i) + 1].adjusted(padding() / 2, 0, -padding() / 2, 0);
            const bool amount = i == 1 || i == 2;
            painter->drawText(cell, (amount ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, e.columns[i]);
        }
    } else if (e.kind == ReconciliationEntry::Kind::batch && !e.columns.isEmpty()) {
        const QRect right(columns[2].left(), area.top(), area.right() - columns[2].left(), area.height());
        painter->drawText(right.adjusted(0, 0, -padding() / 2, 0), Qt::AlignRight | Qt::AlignVCenter,
                          e.columns.front());
    }

    if (!e.button.isEmpty()) {
        const QRect button = buttonRect(option.rect, e.button);
        painter->setPen(Qt::NoPen);
        painter->setBrush(t.primaryContainer);
        painter->drawRoundedRect(button, t.radius.button, t.radius.button);
        painter->setFont(t.font(t.type.button));
        painter->setPen(t.onPrimaryContainer);
        painter->drawText(button, Qt::AlignCenter, e.button);
    }
    painter->restore();
}

bool ReconciliationDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto& entries = static_cast<const ReconciliationEntries&>(*model);
        const ReconciliationEntry e = entries.entry(index.row());
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!e.button.isEmpty() && mouse->button() == Qt::LeftButton &&
            buttonRect(option.rect, e.button).contains(mouse->position().toPoint())) {
            emit pressed(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

ReconciliationList::ReconciliationList(const QString& name, QWidget* parent)
    : QListView(parent), _entries(this), _delegate(this) {
    setObjectName(name);
    setModel(&_entries);
    setItemDelegate(&_delegate);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
}

}  // namespace qb
