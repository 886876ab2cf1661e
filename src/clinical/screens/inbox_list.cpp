/*
 * Holds the inbox as one flat run of rows, paints each row by hand and turns mouse releases into
 * signals. setContent replaces both row sets at once, entry works out from a row number which kind
 * of row it is, and data answers the roles according to that kind. The delegate reads roles alone
 * and never touches the stored rows. The delegate and the view both ask actionRect where the
 * button or menu sits, so the painted shape and the area that reacts to a click stay the same.
 */
#include "clinical/screens/inbox_list.h"

#include "ui/line_icons.h"
#include "ui/theme.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolTip>

namespace qb {

namespace {

const QString kMatch = QStringLiteral("Match to selected patient");
const QString kMenuGlyph = QStringLiteral("⋮");
const QString kShowMore = QStringLiteral("Show more records");

// A distinct picture for each kind, and one for a result waiting for its patient.
Glyph kindGlyph(const QString& kind) {
    if (kind == QLatin1String("Result")) return Glyph::list;
    if (kind == QLatin1String("Document")) return Glyph::folder;
    if (kind == QLatin1String("Referral")) return Glyph::person;
    if (kind == QLatin1String("Recall")) return Glyph::calendar;
    // Other kinds get the eye, and so does an unmatched result, because data gives it an empty
    // KindRole.
    return Glyph::eye;
}

// Parts without a value are left out together with their label. A record with status "Open", owner
// "Sam", no due day, no next action and escalated 1 reads "Recorded <day> · Open · Owner Sam ·
// Escalated".
QString factsLine(const Row& record) {
    QString line = QStringLiteral("Recorded ") + record.text(QStringLiteral("occurred_on"));
    if (const auto due = record.optText(QStringLiteral("due_on"))) line += QStringLiteral(" · Follow-up due ") + *due;
    line += QStringLiteral(" · ") + record.text(QStringLiteral("status"));
    if (const QString owner = record.text(QStringLiteral("owner")); !owner.isEmpty())
        line += QStringLiteral(" · Owner ") + owner;
    if (const QString next = record.text(QStringLiteral("next_action")); !next.isEmpty())
        line += QStringLiteral(" · Next ") + next;
    if (record.integer(QStringLiteral("escalated")) == 1) line += QStringLiteral(" · Escalated");
    return line;
}

// Uses the same theme fonts as paint, so the height reserved in sizeHint matches the lines that
// are drawn.
int lineHeight(const TypeStyle& type) { return QFontMetrics(theme().font(type)).height(); }

// The space between two cards, and inside a card around its content.
int gap() { return theme().size.noteGap; }
int padding() { return theme().size.fieldPadding; }

}  // namespace

// A full reset, because the row numbers and kinds of all entries can change together; indexes
// taken before the call are no longer valid after it.
void InboxModel::setContent(Rows unmatched, Rows records, bool fileChosen, bool more) {
    beginResetModel();
    _unmatched = std::move(unmatched);
    _records = std::move(records);
    _fileChosen = fileChosen;
    // Without records the place after the unmatched results belongs to the note, so a "more" row
    // is refused there. Otherwise rowCount would count one row too many and entry would call that
    // one a note as well.
    _more = more && !_records.empty();
    endResetModel();
}

// The order of the tests matters. With 2 unmatched results, 3 records and more set, rows 0 and 1
// are unmatched, 2 to 4 are records and 5 is more; with no records, row 2 is the note.
InboxModel::Entry InboxModel::entry(int index) const {
    const auto at = static_cast<std::size_t>(index);
    if (at < _unmatched.size()) return Entry::unmatched;
    if (_records.empty()) return Entry::note;
    return at < _unmatched.size() + _records.size() ? Entry::record : Entry::more;
}

// Meant for unmatched and record rows only, as the note and the more row have no data behind them.
// With 2 unmatched results, row 3 is the record at position 1.
const Row& InboxModel::row(int index) const {
    const auto at = static_cast<std::size_t>(index);
    return at < _unmatched.size() ? _unmatched[at] : _records.at(at - _unmatched.size());
}

int InboxModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // An empty record list still counts as 1, which makes room for the note. Two unmatched results
    // give 3 rows without records, and 2 + 3 + 1 = 6 with three records and more.
    return static_cast<int>(_unmatched.size() + std::max<std::size_t>(_records.size(), 1) + (_more ? 1 : 0));
}

QVariant InboxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Entry kind = entry(index.row());
    // Answered before the kinds part ways, since the delegate and the view ask for it first on
    // every sort of row.
    if (role == EntryRole) return static_cast<int>(kind);
    if (kind == Entry::note)
        return role == Qt::DisplayRole
                   ? QVariant(
                         QStringLiteral("No clinical results, documents, referrals or recalls for this selection."))
                   : QVariant();
    if (kind == Entry::more) return role == Qt::DisplayRole ? QVariant(kShowMore) : QVariant();
    // Row lookup starts here, after the note and the more row have returned.
    const Row& item = row(index.row());
    const bool result = kind == Entry::unmatched;
    switch (role) {
        case Qt::DisplayRole:
            return result ? QStringLiteral("Unmatched · ") + item.text(QStringLiteral("title"))
                          : item.text(QStringLiteral("kind")) + QStringLiteral(" · ") +
                                item.text(QStringLiteral("title")) + QStringLiteral("  /  ") +
                                item.text(QStringLiteral("patient_name"));
        case IdRole:
            return QVariant::fromValue(static_cast<qlonglong>(item.integer(QStringLiteral("id"))));
        case KindRole:
            return result ? QString() : item.text(QStringLiteral("kind"));
        case DetailsRole:
            return result ? QStringLiteral("Human review is required before this result is linked.")
                          : item.text(QStringLiteral("details"));
        case FactsRole:
            return result ? QString() : factsLine(item);
        case ActionEnabledRole:
            // Matching needs a chosen patient file to link to, while a record's menu does not
            // depend on one.
            return !result || _fileChosen;
        default:
            return {};
    }
}

// Room for three lines, two quarter gaps between them, padding above and below, and one gap that
// paint splits into halves outside the card. With a gap of 8 and padding of 12 the extras come to
// 4 + 24 + 8 = 36. The index is ignored: the view is set to uniform sizes and needs one height for
// all kinds.
QSize InboxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const Theme& t = theme();
    const int text =
        lineHeight(t.type.emphasis) + lineHeight(t.type.body) + lineHeight(t.type.message) + 2 * (gap() / 4);
    return {option.rect.width(), text + 2 * padding() + gap()};
}

QRect InboxDelegate::actionRect(const QModelIndex& index, const QRect& row) {
    const auto entry = static_cast<InboxModel::Entry>(index.data(InboxModel::EntryRole).toInt());
    // An empty rectangle contains no point, so a hit test on these rows fails.
    if (entry == InboxModel::Entry::note || entry == InboxModel::Entry::more) return {};
    const Theme& t = theme();
    // The same inset as the card in paint; change both together or the button leaves its card.
    const QRect card = row.adjusted(0, gap() / 2, 0, -gap() / 2);
    const int height = t.size.fieldHeight - 2 * t.size.focusGap - t.size.focusRing;
    // As wide as its caption for an unmatched result, a square for a record's menu.
    const int width = entry == InboxModel::Entry::unmatched
                          ? QFontMetrics(t.font(t.type.button)).horizontalAdvance(kMatch) + 2 * padding()
                          : height;
    return {card.right() - padding() - width, card.center().y() - height / 2, width, height};
}

void InboxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Theme& t = theme();
    const auto entry = static_cast<InboxModel::Entry>(index.data(InboxModel::EntryRole).toInt());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, gap() / 2, 0, -gap() / 2);
    // These two rows are centred text without an outline. The branch returns early, so it has its
    // own restore to balance the save above.
    if (entry == InboxModel::Entry::note || entry == InboxModel::Entry::more) {
        const bool more = entry == InboxModel::Entry::more;
        if (more && (option.state & QStyle::State_MouseOver)) {
            QPainterPath hovered;
            hovered.addRoundedRect(QRectF(card), t.radius.card, t.radius.card);
            painter->fillPath(hovered, t.hover);
        }
        painter->setFont(t.font(more ? t.type.button : t.type.body));
        painter->setPen(more ? t.primary : t.muted);
        painter->drawText(card, Qt::AlignCenter, index.data().toString());
        painter->restore();
        return;
    }
    QPainterPath outline;
    // Half a pixel inwards puts the one-pixel antialiased outline on pixel centres, which keeps it
    // sharp.
    outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), t.radius.card, t.radius.card);
    painter->fillPath(outline, t.surface);
    if (option.state & QStyle::State_MouseOver) painter->fillPath(outline, t.hover);
    painter->setPen(QPen(t.hairline, 1));
    painter->drawPath(outline);

    const int icon = t.size.cardIcon;
    const QRect inner = card.adjusted(padding() + gap() / 2, padding(), -padding(), -padding());
    lineIcon(kindGlyph(index.data(InboxModel::KindRole).toString()), t.primary)
        .paint(painter, QRect(inner.left(), inner.top() + (lineHeight(t.type.emphasis) - icon) / 2, icon, icon));

    const QRect action = actionRect(index, option.rect);
    const int left = inner.left() + icon + padding();
    // The texts end one padding before the button, so a long title is cut instead of running under
    // it.
    const int width = action.left() - padding() - left;
    int y = inner.top();
    // Draws one line and moves y below it, so the order of the calls is the order on the card.
    // Line breaks in the text are folded into spaces first, because each text has just one line.
    const auto line = [&](const QString& text, const TypeStyle& type, const QColor& colour) {
        const QFont font = t.font(type);
        painter->setFont(font);
        painter->setPen(colour);
        const QFontMetrics metrics(font);
        const QString shown = metrics.elidedText(text.simplified(), Qt::ElideRight, width);
        painter->drawText(QRect(left, y, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        y += metrics.height() + gap() / 4;
    };
    line(index.data().toString(), t.type.emphasis, t.ink);
    line(index.data(InboxModel::DetailsRole).toString(), t.type.body,
         entry == InboxModel::Entry::unmatched ? t.muted : t.ink);
    // An unmatched result has no facts; its third line stays blank, as its card is no lower than
    // the others.
    if (entry == InboxModel::Entry::record) line(index.data(InboxModel::FactsRole).toString(), t.type.message, t.muted);

    const bool enabled = index.data(InboxModel::ActionEnabledRole).toBool();
    painter->setFont(t.font(entry == InboxModel::Entry::unmatched ? t.type.button : t.type.headline));
    painter->setPen(enabled ? t.primary : t.muted);
    if (entry == InboxModel::Entry::unmatched) {
        QPainterPath button;
        button.addRoundedRect(QRectF(action), t.radius.button, t.radius.button);
        painter->fillPath(button, enabled ? t.primaryContainer : t.hairline);
        painter->drawText(action, Qt::AlignCenter, kMatch);
    } else {
        painter->drawText(action, Qt::AlignCenter, kMenuGlyph);
    }
    painter->restore();
}

InboxView::InboxView(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("inbox"));
    // The view does not take ownership of a delegate set on it, so the delegate is made its child.
    setItemDelegate(new InboxDelegate(this));
    // Lets the view measure one row and use that size for the rest, which keeps long lists quick.
    // It holds only while sizeHint does not depend on the row.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // The page shows through between the cards.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; outline: none; }"));
}

// The position is in viewport coordinates, as indexAt and visualRect expect. The button is tested
// before the card, so a click on a disabled button does nothing instead of counting as a tap on
// the row. Outside the button, only records respond.
void InboxView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (event->button() != Qt::LeftButton || !index.isValid()) return;
    const auto entry = static_cast<InboxModel::Entry>(index.data(InboxModel::EntryRole).toInt());
    if (entry == InboxModel::Entry::note) return;
    if (entry == InboxModel::Entry::more) {
        emit moreTapped();
        return;
    }
    if (InboxDelegate::actionRect(index, visualRect(index)).contains(at)) {
        // The global position is sent along so that a receiver can open a menu at the pointer.
        if (index.data(InboxModel::ActionEnabledRole).toBool())
            emit actionTapped(index.row(), viewport()->mapToGlobal(at));
    } else if (entry == InboxModel::Entry::record) {
        emit tapped(index.row());
    }
}

// Away from the menu, a record gives its full details, which the card may have cut short.
QString InboxView::toolTipAt(const QPoint& at) const {
    const QModelIndex index = indexAt(at);
    if (!index.isValid()) return {};
    const auto entry = static_cast<InboxModel::Entry>(index.data(InboxModel::EntryRole).toInt());
    if (entry != InboxModel::Entry::record) return {};
    if (InboxDelegate::actionRect(index, visualRect(index)).contains(at)) return QStringLiteral("Record actions");
    return index.data(InboxModel::DetailsRole).toString();
}

// Tooltips are handled here because the text depends on where in the row the pointer is. An empty
// text hides a tip left over from another row, and true tells Qt that the event is dealt with.
bool InboxView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QListView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = toolTipAt(help->pos());
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, viewport());
    return true;
}

}  // namespace qb
