/*
 * Shows claims or invoices as a list of painted cards and reports the id of the one the user
 * picks. The owner hands a full set of entries to the model, the delegate reads them back through
 * the model's roles to paint each card, and the view turns a click or key press into chosen(). The
 * highlight is part of the model's data and not a view selection, so it changes only with the next
 * setEntries(). paint() and sizeHint() use the same paddings and fonts and have to change
 * together.
 */
#include "claims/screens/claim_entry_list.h"

#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace qb {

namespace {

constexpr int kPadding = 12;
constexpr int kGap = 4;
constexpr int kSpacing = 6;

// The primary colour at the opacity of the kit's chips, for the highlighted entry and the trailing chip.
QColor primaryTint() {
    QColor tint = theme().primary;
    tint.setAlphaF(0.10);
    return tint;
}

}  // namespace

// The whole list is replaced in a model reset, so indexes taken before it are no longer valid and
// views read everything again.
void ClaimEntryModel::setEntries(std::vector<ClaimEntry> entries, std::optional<Id> highlighted) {
    beginResetModel();
    _entries = std::move(entries);
    _highlighted = highlighted;
    endResetModel();
}

int ClaimEntryModel::rowCount(const QModelIndex& parent) const {
    // A flat list: an entry has no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : static_cast<int>(_entries.size());
}

QVariant ClaimEntryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ClaimEntry& e = _entries[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return e.title;
        case subtitleRole:
            return e.subtitle;
        case chipRole:
            return e.chip;
        case idRole:
            return QVariant::fromValue<qlonglong>(e.id);
        case highlightedRole:
            // With no highlight set, the empty optional equals no id, so no entry is marked.
            return _highlighted == e.id;
        default:
            return {};
    }
}

void ClaimEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Theme& t = theme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The half pixel centres the one-pixel outline on the pixel grid; kSpacing is left free at the
    // bottom as the gap to the next card.
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5 - kSpacing);
    const bool highlighted = index.data(ClaimEntryModel::highlightedRole).toBool();
    const bool hovered = option.state & QStyle::State_MouseOver;
    QPainterPath shape;
    shape.addRoundedRect(card, t.radius.card / 2.0, t.radius.card / 2.0);
    painter->fillPath(shape, t.surface);
    if (highlighted) painter->fillPath(shape, primaryTint());
    if (hovered && !highlighted) painter->fillPath(shape, t.hover);
    painter->setPen(QPen(highlighted ? t.primary : t.hairline, 1));
    painter->drawPath(shape);

    QRect room = option.rect.adjusted(kPadding, kPadding, -kPadding, -kPadding - kSpacing);
    const QString chip = index.data(ClaimEntryModel::chipRole).toString();
    // The chip is placed first because it narrows the room for both texts. A text 50 wide makes a
    // pill 70 wide, and the title is then elided 12 short of the pill's left edge.
    if (!chip.isEmpty()) {
        const QFont chipFont = t.font(t.type.label);
        const QFontMetrics metrics(chipFont);
        const int height = metrics.height() + 6;
        const QRect pill(room.right() - metrics.horizontalAdvance(chip) - 20, room.center().y() - height / 2,
                         metrics.horizontalAdvance(chip) + 20, height);
        QPainterPath pillShape;
        pillShape.addRoundedRect(pill, height / 2.0, height / 2.0);
        painter->fillPath(pillShape, primaryTint());
        painter->setFont(chipFont);
        painter->setPen(t.primary);
        painter->drawText(pill, Qt::AlignCenter, chip);
        room.setRight(pill.left() - kPadding);
    }
    const QFont titleFont = t.font(t.type.emphasis);
    const QFont subtitleFont = t.font(t.type.label);
    const int titleHeight = QFontMetrics(titleFont).height();
    painter->setFont(titleFont);
    painter->setPen(t.ink);
    painter->drawText(QRect(room.left(), room.top(), room.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(titleFont).elidedText(index.data().toString(), Qt::ElideRight, room.width()));
    painter->setFont(subtitleFont);
    painter->setPen(t.muted);
    painter->drawText(
        QRect(room.left(), room.top() + titleHeight + kGap, room.width(), QFontMetrics(subtitleFont).height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(subtitleFont)
            .elidedText(index.data(ClaimEntryModel::subtitleRole).toString(), Qt::ElideRight, room.width()));
    painter->restore();
}

QSize ClaimEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const Theme& t = theme();
    // Mirrors the layout in paint(): with a title 20 high and a subtitle 16 high, 20 + 4 + 16 + 24
    // + 6 gives 70.
    const int height = QFontMetrics(t.font(t.type.emphasis)).height() + kGap +
                       QFontMetrics(t.font(t.type.label)).height() + 2 * kPadding + kSpacing;
    return QSize(option.rect.width(), height);
}

ClaimEntryList::ClaimEntryList(const QString& name, QWidget* parent) : QListView(parent), _model(this) {
    setObjectName(name);
    setModel(&_model);
    setItemDelegate(new ClaimEntryDelegate(this));
    // Holds only while sizeHint() ignores the entry itself; the view then measures one row instead
    // of thousands.
    setUniformItemSizes(true);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    connect(this, &QListView::clicked, this,
            [this](const QModelIndex& index) { emit chosen(index.data(ClaimEntryModel::idRole).toLongLong()); });
    // Covers the keyboard. On some platforms a click also activates, so receivers must accept the
    // same id twice.
    connect(this, &QListView::activated, this,
            [this](const QModelIndex& index) { emit chosen(index.data(ClaimEntryModel::idRole).toLongLong()); });
}

int ClaimEntryList::rowOf(Id id) const {
    // Searches row by row and returns the first match.
    for (int row = 0; row < _model.rowCount(); ++row)
        if (_model.index(row).data(ClaimEntryModel::idRole).toLongLong() == id) return row;
    return -1;
}

}  // namespace qb
