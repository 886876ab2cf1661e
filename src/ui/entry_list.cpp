#include "ui/entry_list.h"

#include "ui/theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace qb {

namespace {

enum Role { detailRole = Qt::UserRole, trailingRole, takesActionsRole };

// The entry's padding and the square each action icon takes, in logical pixels.
constexpr int kPadding = 12;
constexpr int kActionBox = 32;
constexpr int kIcon = 20;

// The rectangle of action i (of count) at the end of an entry's rectangle.
QRect actionBox(const QRect& entry, int i, int count) {
    const int right = entry.right() - kPadding + 1 - (count - i - 1) * kActionBox;
    return {right - kActionBox, entry.top() + (entry.height() - kActionBox) / 2, kActionBox, kActionBox};
}

class EntryDelegate : public QStyledItemDelegate {
public:
    EntryDelegate(const std::vector<EntryAction>& actions, int detailLines, QObject* parent)
        : QStyledItemDelegate(parent), _actions(actions), _detailLines(detailLines) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        const Theme& t = theme();
        const int lines = QFontMetrics(t.font(t.type.emphasis)).height() +
                          _detailLines * QFontMetrics(t.font(t.type.body)).lineSpacing() + 2;
        return {0, std::max(lines, kActionBox) + 2 * 8};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Theme& t = theme();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        if (option.state & QStyle::State_MouseOver) painter->fillRect(r, t.hover);
        painter->setPen(t.hairline);
        painter->drawLine(r.bottomLeft(), r.bottomRight());

        const int count = index.data(takesActionsRole).toBool() ? static_cast<int>(_actions.size()) : 0;
        const QRect icons = count ? actionBox(r, 0, count).united(actionBox(r, count - 1, count)) : QRect();
        int end = count ? icons.left() - 4 : r.right() - kPadding;
        const QString trailing = index.data(trailingRole).toString();
        if (!trailing.isEmpty()) {
            const QFont font = t.font(t.type.emphasis);
            painter->setFont(font);
            painter->setPen(t.ink);
            const int width = QFontMetrics(font).horizontalAdvance(trailing);
            painter->drawText(QRect(end - width, r.top(), width, r.height()), Qt::AlignVCenter | Qt::AlignRight,
                              trailing);
            end -= width + kPadding;
        }
        for (int i = 0; i < count; ++i) {
            const QRect box = actionBox(r, i, count);
            _actions[static_cast<std::size_t>(i)].icon.paint(
                painter, QRect(box.center() - QPoint(kIcon / 2, kIcon / 2), QSize(kIcon, kIcon)));
        }

        const QFont titleFont = t.font(t.type.emphasis), detailFont = t.font(t.type.body);
        const QFontMetrics titleMetrics(titleFont), detailMetrics(detailFont);
        const int left = r.left() + kPadding, width = std::max(0, end - left);
        const int detailHeight = _detailLines * detailMetrics.lineSpacing();
        const int top = r.top() + (r.height() - titleMetrics.height() - detailHeight - 2) / 2;
        painter->setFont(titleFont);
        painter->setPen(t.ink);
        painter->drawText(QRect(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
        painter->setFont(detailFont);
        painter->setPen(t.muted);
        const QString detail = index.data(detailRole).toString();
        const QRect detailRect(left, top + titleMetrics.height() + 2, width, detailHeight);
        if (_detailLines == 1)
            painter->drawText(detailRect, Qt::AlignLeft | Qt::AlignVCenter,
                              detailMetrics.elidedText(detail, Qt::ElideRight, width));
        else
            painter->drawText(detailRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, detail);
        painter->restore();
    }

private:
    const std::vector<EntryAction>& _actions;
    int _detailLines;
};

}  // namespace

void EntryModel::setRows(std::vector<EntryRow> rows) {
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

int EntryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

QVariant EntryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const EntryRow& row = at(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return row.title;
        case Qt::ToolTipRole:
            // The whole lines, should the width cut them.
            return row.title + QLatin1Char('\n') + row.detail;
        case detailRole:
            return row.detail;
        case trailingRole:
            return row.trailing;
        case takesActionsRole:
            return row.takesActions;
        default:
            return {};
    }
}

EntryList::EntryList(const QString& name, std::vector<EntryAction> actions, int detailLines, QWidget* parent)
    : QListView(parent), _actions(std::move(actions)), _model(new EntryModel(this)) {
    setObjectName(name);
    setModel(_model);
    setItemDelegate(new EntryDelegate(_actions, detailLines, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
    // Transparent through the application's style sheet: a sheet of the list's own would repolish it as it is placed.
}

void EntryList::setRows(std::vector<EntryRow> rows) { _model->setRows(std::move(rows)); }

void EntryList::fitRows() {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(count() ? count() * sizeHintForRow(0) : 0);
}

QRect EntryList::actionRect(int row, int action) const {
    return actionBox(visualRect(_model->index(row)), action, static_cast<int>(_actions.size()));
}

int EntryList::actionAt(const QModelIndex& index, const QPoint& point) const {
    if (!_model->at(index.row()).takesActions) return -1;
    for (int i = 0; i < static_cast<int>(_actions.size()); ++i)
        if (actionRect(index.row(), i).contains(point)) return i;
    return -1;
}

void EntryList::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (!index.isValid() || event->button() != Qt::LeftButton) return;
    const int action = actionAt(index, event->position().toPoint());
    if (action >= 0)
        emit actionClicked(index.row(), action);
    else
        emit entryClicked(index.row());
}

bool EntryList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const int action = actionAt(index, help->pos());
            QToolTip::showText(help->globalPos(),
                               action >= 0 ? _actions[static_cast<std::size_t>(action)].tooltip
                                           : _model->data(index, Qt::ToolTipRole).toString(),
                               viewport());
            return true;
        }
    }
    return QListView::viewportEvent(event);
}

}  // namespace qb
