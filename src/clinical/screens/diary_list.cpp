/*
 * Draws the appointment lines and turns pointer and key input on their buttons into actions. The
 * buttons are not widgets: the delegate's geometry computes where each part of a line falls, and
 * painting, hit tests and tooltips all use that result, so what is drawn and what can be pressed
 * agree. The list keeps the hovered and focused action in the delegate, which reads them when it
 * paints. Mouse and keys both end in run, which emits the signal. A model reset replaces the
 * lines, so row numbers kept from before it are dropped.
 */
#include "clinical/screens/diary_list.h"

#include "ui/theme.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

namespace qb {

namespace {

// Room around a line's parts, as the front desk reads a line: the time column, the two texts, the actions.
constexpr int kLeft = 18;
constexpr int kRight = 12;
constexpr int kVertical = 10;
constexpr int kColumnGap = 16;
constexpr int kTextGap = 2;
constexpr int kButtonPadding = 12;
constexpr int kButtonGap = 4;
constexpr int kChipPaddingX = 10;
constexpr int kChipPaddingY = 3;

// The status chip's tone.
QColor statusColour(const QString& status) {
    const Theme& t = theme();
    if (status == QLatin1String("Missed")) return t.error;
    if (status == QLatin1String("Arrived")) return t.primary;
    // Covers every status other than the two named above.
    return t.muted;
}

QColor faded(QColor colour, double opacity) {
    // Scales the alpha the colour already has instead of replacing it: 0.5 at opacity 0.5 becomes
    // 0.25.
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

// Where the parts of one line fall within its rectangle.
struct LineGeometry {
    QRect time;
    QRect patient;
    QRect details;
    // Stays a null rectangle when the line has no status.
    QRect status;
    std::vector<QRect> actions;  // in the order of the line's actions
};

}  // namespace

// Paints one appointment line: the time, the patient over the details, then the actions as flat buttons in the
// primary colour (the cancel mark as a cross in the error colour) or the status as a chip in its tone, and a
// hairline under every line but the last.
class DiaryLineDelegate : public QStyledItemDelegate {
public:
    // Fonts and their metrics are taken from the theme once, here, so that measuring and painting
    // use the same ones.
    DiaryLineDelegate(const DiaryRows& rows, QObject* parent)
        : QStyledItemDelegate(parent),
          _rows(rows),
          _emphasis(theme().type.emphasis),
          _message(theme().type.message),
          _button(theme().type.button),
          _label(theme().type.label) {}

    // The action under the pointer, and the one the keys are on in the current line.
    int hoverRow = -1;
    int hoverAction = -1;
    // An index into the actions of the current line. The list sets it, and currentChanged puts it
    // back to the first action.
    int focusAction = 0;

    // The taller of the two stacked texts and a button, each with its padding. With text heights
    // of 18 and 16 and a button font of 16, the texts need 20 + 18 + 2 + 16 = 56 and the button 32
    // + 20 = 52, so the line is 56 high. It depends on no row, which uniform item sizes require.
    int lineHeight() const {
        const int texts = 2 * kVertical + _emphasis.metrics.height() + kTextGap + _message.metrics.height();
        return std::max(texts, buttonHeight() + 2 * kVertical);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, lineHeight()}; }

    // Lays the time out from the left and the actions and status from the right, then gives the
    // patient and details what remains between. The rectangles share the coordinates of the one
    // passed in.
    LineGeometry geometry(const QRect& rect, const DiaryLine& line) const {
        LineGeometry shape;
        const QRect inner = rect.adjusted(kLeft, kVertical, -kRight, -kVertical);
        // One column for every line, wide enough for the longest time text of the view.
        const QString widest =
            _rows.week() ? QStringLiteral("2026-12-31  00:00 – 00:00") : QStringLiteral("00:00 – 00:00");
        // Measured from a sample text, not from the line's own, so the patient column starts at
        // the same place in every line.
        shape.time =
            QRect(inner.left(), inner.top(), _emphasis.metrics.horizontalAdvance(widest) + theme().size.labelGap,
                  _emphasis.metrics.height());
        int right = inner.right() + 1;
        const int middle = rect.center().y() + 1;
        const int height = buttonHeight();
        shape.actions.resize(line.actions.size());
        // Runs from the last action to the first, so they read left to right in their own order.
        // The index is unsigned, hence the test before the decrement.
        for (std::size_t i = line.actions.size(); i-- > 0;) {
            const LineAction action = line.actions[i];
            // The cancel mark is a square, with no text to measure.
            const int width = action == LineAction::Cancel
                                  ? height
                                  : _button.metrics.horizontalAdvance(actionText(action)) + 2 * kButtonPadding;
            right -= width;
            shape.actions[i] = QRect(right, middle - height / 2, width, height);
            right -= kButtonGap;
        }
        if (!line.status.isEmpty()) {
            const QSize chip(_label.metrics.horizontalAdvance(line.status) + 2 * kChipPaddingX,
                             _label.metrics.height() + 2 * kChipPaddingY);
            // Placed left of the actions, if there are any, because right has already moved past
            // them.
            right -= chip.width();
            shape.status = QRect(QPoint(right, middle - chip.height() / 2), chip);
        }
        const int left = shape.time.right() + 1 + kColumnGap;
        // In a very narrow list the columns would cross; the width then stops at 0 instead of
        // going negative.
        const int width = std::max(0, right - kColumnGap - left);
        shape.patient = QRect(left, inner.top(), width, _emphasis.metrics.height());
        shape.details = QRect(left, shape.patient.bottom() + 1 + kTextGap, width, _message.metrics.height());
        return shape;
    }

    // Gives the text as it is drawn, shortened with an ellipsis where its column is too narrow.
    // paint takes its texts from here too, so a caller sees what the user sees. The status is
    // never shortened, because its chip is sized to it.
    QString shownText(const QRect& rect, const QModelIndex& index, int role) const {
        const DiaryLine& line = _rows.line(index.row());
        const LineGeometry shape = geometry(rect, line);
        switch (role) {
            case DiaryRows::TimeRole:
                return _emphasis.metrics.elidedText(line.time, Qt::ElideRight, shape.time.width());
            case DiaryRows::PatientRole:
                return _emphasis.metrics.elidedText(line.patient, Qt::ElideRight, shape.patient.width());
            case DiaryRows::DetailsRole:
                return _message.metrics.elidedText(line.details, Qt::ElideRight, shape.details.width());
            case DiaryRows::StatusRole:
                return line.status;
            default:
                return {};
        }
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Theme& t = theme();
        const DiaryLine& line = _rows.line(index.row());
        const LineGeometry shape = geometry(option.rect, line);
        // Set for the current line only while the list has the keyboard focus, so the focus ring
        // goes away with the focus.
        const bool current = option.state & QStyle::State_HasFocus;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The current line gets the full tint and a line merely under the pointer half of it; when
        // both apply, the full one wins.
        if (current || (option.state & QStyle::State_MouseOver))
            painter->fillRect(option.rect, faded(t.hover, current ? 1.0 : 0.5));
        // Painted after the tint so that the hairline stays visible on a highlighted line. It
        // takes the line's own bottom pixel row and adds no height.
        if (index.row() + 1 < _rows.rowCount())
            painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), t.hairline);

        const auto text = [&](const QRect& where, const QFont& font, const QColor& colour, int role) {
            painter->setFont(font);
            painter->setPen(colour);
            painter->drawText(where, Qt::AlignLeft | Qt::AlignVCenter, shownText(option.rect, index, role));
        };
        text(shape.time, _emphasis.font, t.ink, DiaryRows::TimeRole);
        text(shape.patient, _emphasis.font, t.ink, DiaryRows::PatientRole);
        text(shape.details, _message.font, t.muted, DiaryRows::DetailsRole);

        for (std::size_t i = 0; i < line.actions.size(); ++i) {
            const int position = static_cast<int>(i);
            paintAction(*painter, line.actions[i], shape.actions[i], hoverRow == index.row() && hoverAction == position,
                        current && focusAction == position);
        }
        // A line may have actions and a status together; geometry keeps them apart.
        if (!line.status.isEmpty()) {
            const QColor tone = statusColour(line.status);
            painter->setPen(Qt::NoPen);
            painter->setBrush(faded(tone, 0.10));
            painter->drawRoundedRect(shape.status, t.radius.chip, t.radius.chip);
            painter->setFont(_label.font);
            painter->setPen(tone);
            painter->drawText(shape.status, Qt::AlignCenter, line.status);
        }
        painter->restore();
    }

private:
    // Slightly tighter than the line's padding: a font 16 high gives 16 + 20 - 4 = 32.
    int buttonHeight() const { return _button.metrics.height() + 2 * kVertical - 4; }

    void paintAction(QPainter& painter, LineAction action, const QRect& where, bool hovered, bool focused) const {
        const Theme& t = theme();
        // The cancel area is as wide as it is high, so half its height makes the highlight a
        // circle.
        const qreal radius = action == LineAction::Cancel ? where.height() / 2.0 : t.radius.button;
        if (hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(t.hover);
            painter.drawRoundedRect(where, radius, radius);
        }
        if (focused) {
            // A pen is centred on its path, so the outline moves in by half the pen and the ring
            // stays inside the button.
            const qreal half = t.size.focusRing / 2.0;
            painter.setPen(QPen(t.focusRing, t.size.focusRing));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(where).adjusted(half, half, -half, -half), radius, radius);
        }
        if (action != LineAction::Cancel) {
            painter.setFont(_button.font);
            painter.setPen(t.primary);
            painter.drawText(where, Qt::AlignCenter, actionText(action));
            return;
        }
        const qreal size = t.size.cardIcon;
        const QRectF mark(QPointF(where.center()) - QPointF(size / 2, size / 2), QSizeF(size, size));
        painter.setPen(QPen(t.error, size / 9.0, Qt::SolidLine, Qt::RoundCap));
        // The strokes run from 30 to 70 per cent of the icon square: for a size of 18, from 5.4 to
        // 12.6 with a pen 2 wide.
        const qreal near = size * 0.3;
        const qreal far = size * 0.7;
        painter.drawLine(mark.topLeft() + QPointF(near, near), mark.topLeft() + QPointF(far, far));
        painter.drawLine(mark.topLeft() + QPointF(far, near), mark.topLeft() + QPointF(near, far));
    }

    // A step of the type scale with its measures.
    struct Face {
        explicit Face(const TypeStyle& style) : font(theme().font(style)), metrics(font) {}
        // Declared before the metrics, which are built from it; members are initialised in the
        // order of declaration.
        QFont font;
        QFontMetrics metrics;
    };

    const DiaryRows& _rows;
    Face _emphasis;
    Face _message;
    Face _button;
    Face _label;
};

DiaryList::DiaryList(DiaryRows& rows, QWidget* parent)
    : QListView(parent), _rows(rows), _delegate(new DiaryLineDelegate(rows, this)) {
    setObjectName(QStringLiteral("appointments"));
    setModel(&rows);
    setItemDelegate(_delegate);
    // The view may measure one line and use that for all, which holds because lineHeight ignores
    // the row.
    setUniformItemSizes(true);
    // Only the current line matters here; it moves with the keys and presses without a selection.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, and nothing would light up
    // under the pointer.
    setMouseTracking(true);
    // On the card's own surface.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
    // After a reset the same row number may be another appointment, so a press begun before it
    // must not fire and the old hover is dropped. The number of rows sets the height, so the
    // layout is asked to measure again.
    connect(&rows, &QAbstractItemModel::modelReset, this, [this] {
        _pressed = {};
        _delegate->hoverRow = -1;
        updateGeometry();
    });
}

// Null for an invalid index and for an action the line does not offer. Otherwise the action's
// position in the line picks its rectangle, as geometry keeps the same order.
QRect DiaryList::actionRect(const QModelIndex& index, LineAction action) const {
    if (!index.isValid()) return {};
    const DiaryLine& line = _rows.line(index.row());
    const auto found = std::find(line.actions.begin(), line.actions.end(), action);
    if (found == line.actions.end()) return {};
    return _delegate->geometry(visualRect(index), line).actions[static_cast<std::size_t>(found - line.actions.begin())];
}

QString DiaryList::shownText(const QModelIndex& index, int role) const {
    return index.isValid() ? _delegate->shownText(visualRect(index), index, role) : QString();
}

// Asks for the height of all rows, so the card grows with the list: 5 lines of 56 make 280, plus
// any frame.
QSize DiaryList::sizeHint() const {
    const int frame = 2 * frameWidth();
    return {QListView::sizeHint().width(), frame + _rows.rowCount() * _delegate->lineHeight()};
}

// Three outcomes: an empty hit off the lines, a row with action -1 on a line's other parts, and a
// row with the index of the button under the point.
DiaryList::Hit DiaryList::hitAt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return {};
    const LineGeometry shape = _delegate->geometry(visualRect(index), _rows.line(index.row()));
    for (std::size_t i = 0; i < shape.actions.size(); ++i)
        if (shape.actions[i].contains(point)) return {index.row(), static_cast<int>(i)};
    return {index.row(), -1};
}

void DiaryList::setHover(const Hit& hit) {
    // Moves within the same button change nothing, so they cause no repaint.
    if (hit.row == _delegate->hoverRow && hit.action == _delegate->hoverAction) return;
    _delegate->hoverRow = hit.row;
    _delegate->hoverAction = hit.action;
    viewport()->setCursor(hit.action >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Repaints the whole view, because the button left and the one entered may be on different
    // lines.
    viewport()->update();
}

void DiaryList::run(int row, int action) {
    const auto& actions = _rows.line(row).actions;
    // Needed for lines without actions, where the focused index is still 0, as well as for -1.
    if (action < 0 || action >= static_cast<int>(actions.size())) return;
    // The action may read the list again, which replaces every line: nothing of this line is used after it.
    emit actionTriggered(row, actions[static_cast<std::size_t>(action)]);
}

void DiaryList::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    // Keys pressed with a modifier are left to the base class.
    if (current.isValid() && !event->modifiers()) {
        const int count = static_cast<int>(_rows.line(current.row()).actions.size());
        switch (event->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
                if (count > 0) {
                    const int step = event->key() == Qt::Key_Right ? 1 : -1;
                    // Stops at the ends and does not wrap: with three actions, Right on index 2
                    // stays at 2.
                    _delegate->focusAction = std::clamp(_delegate->focusAction + step, 0, count - 1);
                    viewport()->update(visualRect(current));
                }
                event->accept();
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                event->accept();
                run(current.row(), _delegate->focusAction);
                return;
            // Up, Down and the rest go on to QListView, which moves the current line.
            default:
                break;
        }
    }
    QListView::keyPressEvent(event);
}

void DiaryList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The new line may have fewer actions, so the focus starts again at its first one.
    _delegate->focusAction = 0;
    QListView::currentChanged(current, previous);
}

void DiaryList::mousePressEvent(QMouseEvent* event) {
    const Hit hit = hitAt(event->position().toPoint());
    // Remembers only a left press on a button; any other press clears it and takes the base
    // class's path.
    _pressed = event->button() == Qt::LeftButton && hit.action >= 0 ? hit : Hit{};
    if (_pressed.row < 0) {
        QListView::mousePressEvent(event);
        return;
    }
    setCurrentIndex(_rows.index(hit.row));
    // Must follow setCurrentIndex: a change of line calls currentChanged, which sets the focus
    // back to 0.
    _delegate->focusAction = hit.action;
    event->accept();
}

void DiaryList::mouseMoveEvent(QMouseEvent* event) {
    setHover(hitAt(event->position().toPoint()));
    QListView::mouseMoveEvent(event);
}

void DiaryList::mouseReleaseEvent(QMouseEvent* event) {
    // Taken and cleared before anything runs, since the action may reset the model or open a
    // dialog, and one press must not count twice.
    const Hit pressed = std::exchange(_pressed, {});
    if (pressed.row < 0) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Counts as a click only when released on the button that was pressed, so sliding off before
    // letting go abandons it.
    if (event->button() == Qt::LeftButton && hitAt(event->position().toPoint()) == pressed)
        run(pressed.row, pressed.action);
}

void DiaryList::leaveEvent(QEvent* event) {
    // No move event follows once the pointer is outside, so the highlight has to be cleared here.
    setHover({});
    QListView::leaveEvent(event);
}

bool DiaryList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Hit hit = hitAt(help->pos());
        // Only the cancel cross gets a tooltip, as it is the one action drawn without a text.
        // Elsewhere an open tooltip is hidden, so it does not linger beside another button.
        if (hit.action >= 0 && _rows.line(hit.row).actions[static_cast<std::size_t>(hit.action)] == LineAction::Cancel)
            QToolTip::showText(help->globalPos(), QStringLiteral("Cancel appointment"), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

}  // namespace qb
