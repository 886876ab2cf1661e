/*
 * Shows a searchable list as a pane: a header, a search field, a table or an empty state, and a
 * count line. ListPane::refresh drives it: each text change runs the content's query, hands the
 * rows to ListRows, rewrites the count and picks the table or a fresh empty state. ListTable
 * paints those rows, divides its width among the columns and, once rows open on a click, tracks
 * the row under the pointer, which RowHover reads back while painting. The search field is
 * borrowed from outside, so a pane takes it over with its own label, and text already in it
 * filters the first view.
 */
#include "shell/list_pane.h"

#include "ui/line_icons.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <numeric>

namespace qb {

namespace {

// Both lists stop at this many rows.
constexpr std::size_t kListLimit = 200;

// Each arg call fills the lowest numbered markers still left, so the calls must stay in this
// order: the two colours take %1 and %2, the radius %3, the next pair %4 and %5, and the weight
// %6.
QString tableStyle(const Theme& t) {
    return QStringLiteral(
               "QTableView { background: %1; border: 1px solid %2; border-radius: %3px; outline: none; }"
               "QTableView::item { border-bottom: 1px solid %2; padding: 0 12px; }"
               "QHeaderView::section { background: %4; color: %5; border: none; "
               "border-bottom: 1px solid %2; padding: 0 12px; font-weight: %6; }")
        .arg(t.surface.name(), t.hairline.name())
        .arg(t.radius.card)
        .arg(rgba(t.primary, 0.05), t.muted.name())
        .arg(static_cast<int>(t.type.label.weight));
}

// Lays the hover state over every cell of the row under the pointer, so the row reads as one target.
class RowHover : public QStyledItemDelegate {
public:
    // The table is the delegate's parent as well as its reference, so the delegate is destroyed
    // with the table it reads from.
    explicit RowHover(ListTable& table) : QStyledItemDelegate(&table), _table(table) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The fill comes before the base paint, so the cell's text lands on top of it.
        if (index.row() == _table.hoveredRow()) painter->fillRect(option.rect, theme().hover);
        QStyleOptionViewItem cell(option);
        // Without this the style could add its own hover look to the single cell under the
        // pointer, on top of the row's.
        cell.state &= ~QStyle::State_MouseOver;
        QStyledItemDelegate::paint(painter, cell, index);
    }

private:
    const ListTable& _table;
};

}  // namespace

void ListRows::setRows(std::vector<QStringList> rows) {
    // The rows change only between the two reset calls. Views then drop their old indexes and ask
    // for the counts again, so a shorter list leaves no index pointing past its end.
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

int ListRows::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children; columnCount answers
    // the same way.
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int ListRows::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _titles.size(); }

QVariant ListRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // A row with fewer texts than columns gives an empty cell, because value() returns an empty
    // string past the end. The row number itself is not checked.
    const QString text = _rows[static_cast<std::size_t>(index.row())].value(index.column());
    const Theme& t = theme();
    switch (role) {
        case Qt::DisplayRole:
        // The table cuts long texts with an ellipsis, so the tooltip repeats the cell's text in
        // full.
        case Qt::ToolTipRole:
            return text;
        case Qt::ForegroundRole:
            return index.column() == 0 ? t.primary : t.ink;
        case Qt::FontRole:
            // Columns 0 and 1 are set in the strong font and the later ones in the body font; only
            // column 0 also takes the primary colour.
            return t.font(index.column() < 2 ? t.type.strong : t.type.body);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant ListRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return _titles.value(section);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

ListTable::ListTable(std::vector<int> shares, QWidget* parent) : QTableView(parent), _shares(std::move(shares)) {
    const Theme& t = theme();
    setObjectName(QStringLiteral("listTable"));
    setStyleSheet(tableStyle(t));
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    // The widths set in resizeEvent add up to the viewport's width, so there is nothing to scroll
    // to sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(t.size.tableRow);
    horizontalHeader()->setFixedHeight(t.size.tableHeader);
    // Fixed sections keep the user from dragging a column, which would break the proportions until
    // the next resize.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
}

// Call it once, with a callable function: the click handler calls it unchecked, and a second call
// would connect the click again and open a row twice. ListPane skips the call when its content has
// no open function.
void ListTable::openRows(std::function<void(int row)> open) {
    _open = std::move(open);
    // Without tracking, move events arrive only while a mouse button is held, and the highlight
    // would not follow a plain hover.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // The view does not take ownership of a delegate; the parent set in RowHover's constructor
    // does.
    setItemDelegate(new RowHover(*this));
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) { _open(index.row()); });
}

// Watches the viewport's mouse events and still passes them on to the base class. Below the last
// row rowAt gives -1, which clears the highlight just as leaving the viewport does.
bool ListTable::viewportEvent(QEvent* event) {
    if (_open) {
        if (event->type() == QEvent::MouseMove)
            _hover(rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y()));
        else if (event->type() == QEvent::Leave)
            _hover(-1);
    }
    return QTableView::viewportEvent(event);
}

void ListTable::scrollContentsBy(int dx, int dy) {
    // The base class must scroll first, since rowAt below works from the new scroll position.
    QTableView::scrollContentsBy(dx, dy);
    // The wheel moves other rows under a pointer that stays put.
    if (_open && viewport()->underMouse()) _hover(rowAt(viewport()->mapFromGlobal(QCursor::pos()).y()));
}

// Repaints just the rows whose look changes. Moving from row 3 to row 4 updates both; leaving from
// row 3 gives -1, so only row 3 is updated.
void ListTable::_hover(int row) {
    if (row == _hovered) return;
    for (int changed : {_hovered, row})
        if (changed >= 0) viewport()->update(0, rowViewportPosition(changed), viewport()->width(), rowHeight(changed));
    // Setting this after the updates is early enough, because update() only schedules a paint and
    // the delegate reads the new row when that paint runs.
    _hovered = row;
}

void ListTable::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // Share i belongs to column i, so there should be as many shares as columns, with a sum above
    // zero.
    const int total = std::accumulate(_shares.begin(), _shares.end(), 0);
    const int width = viewport()->width();
    int used = 0;
    for (std::size_t i = 0; i < _shares.size(); ++i) {
        const bool last = i + 1 == _shares.size();
        // Multiplying before dividing keeps the integer result useful, and the last column takes
        // what rounding leaves over. With shares 1, 2, 4 and a width of 1000, the columns get 142,
        // 285 and 573 pixels.
        const int size = last ? width - used : width * _shares[i] / total;
        setColumnWidth(static_cast<int>(i), size);
        used += size;
    }
}

SearchField::SearchField(QWidget* parent) : TextField(QString(), parent) {
    const Theme& t = theme();
    _clear = addAction(style()->standardIcon(QStyle::SP_LineEditClearButton), QLineEdit::TrailingPosition);
    _clear->setObjectName(QStringLiteral("clearSearch"));
    _clear->setToolTip(QStringLiteral("Clear search"));
    connect(_clear, &QAction::triggered, this, &QLineEdit::clear);
    QMargins margins = textMargins();
    // Adds room for the search icon to the margin TextField already set, so the typed text starts
    // to the right of it.
    margins.setLeft(margins.left() + t.size.noteIcon + t.size.fieldPadding / 2);
    setTextMargins(margins);
    connect(this, &QLineEdit::textChanged, this, &SearchField::_follow);
    // No text change has been signalled yet, so the first call sets the button and the right
    // margin for the starting text.
    _follow();
}

void SearchField::_follow() {
    // However the text changed, typed or emptied by the workspace, the end of the field follows it.
    _clear->setVisible(!text().isEmpty());
    const Theme& t = theme();
    QMargins margins = textMargins();
    const int hint = QFontMetrics(t.font(t.type.label)).horizontalAdvance(QStringLiteral("Ctrl+F"));
    // The right margin is computed from scratch, not added to the old one, so repeated calls do
    // not widen it. The hint is measured in the same font paintEvent draws it with.
    margins.setRight(t.size.focusRing + t.size.focusGap + t.size.fieldPadding +
                     (shortcutHintShown() ? hint + t.size.fieldPadding : 0));
    setTextMargins(margins);
}

void SearchField::paintEvent(QPaintEvent* event) {
    // The base class paints the field first; the icon and hint then go on top, in the space the
    // text margins keep free.
    TextField::paintEvent(event);
    const Theme& t = theme();
    QPainter painter(this);
    const QRectF outline = outlineRect();
    const int icon = t.size.noteIcon;
    const QPointF at(outline.left() + t.size.fieldPadding, outline.center().y() - icon / 2.0);
    painter.drawPixmap(at, lineIcon(Glyph::search, t.muted).pixmap(icon, icon));
    if (!shortcutHintShown()) return;
    painter.setFont(t.font(t.type.label));
    painter.setPen(t.muted);
    painter.drawText(outline.adjusted(0, 0, -t.size.fieldPadding, 0), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Ctrl+F"));
}

// The returned widget has no parent, so the caller must place it somewhere that owns it. An action
// passed in becomes its child; null leaves the button out.
QWidget* emptyState(const QIcon& icon, const QString& title, const QString& text, QPushButton* action) {
    const Theme& t = theme();
    auto* state = new QWidget;
    state->setObjectName(QStringLiteral("emptyState"));
    auto* layout = new QVBoxLayout(state);
    layout->setContentsMargins(24, 40, 24, 40);
    layout->setSpacing(10);
    layout->addStretch();
    auto* badge = new QLabel;
    badge->setFixedSize(t.size.emptyBadge, t.size.emptyBadge);
    badge->setAlignment(Qt::AlignCenter);
    // The icon fills half the badge, and the corner radius below is half its side, which makes the
    // square a circle.
    badge->setPixmap(icon.pixmap(t.size.emptyBadge / 2));
    badge->setStyleSheet(
        QStringLiteral("background: %1; border-radius: %2px;").arg(rgba(t.primary, 0.1)).arg(t.size.emptyBadge / 2));
    layout->addWidget(badge, 0, Qt::AlignHCenter);
    auto* heading = styledText(title, QStringLiteral("emptyTitle"), t.type.cardTitle, t.ink);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    auto* words = styledText(text, QStringLiteral("emptyText"), t.type.body, t.muted);
    words->setAlignment(Qt::AlignCenter);
    layout->addWidget(words);
    if (action) layout->addWidget(action, 0, Qt::AlignHCenter);
    layout->addStretch();
    return state;
}

ListPane::ListPane(TextField& search, ListContent content, const QList<QPushButton*>& actions, const QString& status,
                   QWidget* parent)
    : QWidget(parent), _search(search), _content(std::move(content)) {
    const Theme& t = theme();
    setObjectName(_content.name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->setSpacing(14);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(styledText(_content.title, QStringLiteral("paneTitle"), t.type.headline, t.ink));
    titles->addWidget(styledText(_content.subtitle, QStringLiteral("paneSubtitle"), t.type.message, t.muted));
    header->addLayout(titles, 1);
    for (QPushButton* action : actions) header->addWidget(action, 0, Qt::AlignVCenter);
    layout->addLayout(header);
    if (!status.isEmpty()) layout->addWidget(styledText(status, QStringLiteral("statusText"), t.type.message, t.muted));

    search.setLabel(_content.hint);
    // setParent hides a widget, so the field has to be shown again after it moves into this pane.
    search.setParent(this);
    search.show();
    layout->addWidget(&search);

    _rows = new ListRows(_content.columns, this);
    _table = new ListTable(_content.shares);
    _table->setModel(_rows);
    if (_content.open) _table->openRows(_content.open);
    _body = new QStackedWidget;
    _body->addWidget(_table);
    layout->addWidget(_body, 1);
    _count = styledText(QString(), QStringLiteral("countLine"), t.type.message, t.muted);
    layout->addWidget(_count);

    // The pane is the receiver, so the connection ends with it and the longer-lived search field
    // no longer calls refresh.
    connect(&search, &QLineEdit::textChanged, this, &ListPane::refresh);
    // Comes last because refresh uses the model, the table, the stack and the count line built
    // above.
    refresh();
}

// The hint appears at exactly 200 rows: 199 gives the plain count. A list that happens to hold 200
// rows gets it too, as the count alone cannot tell the two apart. The limit is not passed to the
// query, which must stop at the same number.
QString ListPane::countText(std::size_t rows) {
    return QStringLiteral("Showing %1 results").arg(rows) +
           (rows == kListLimit ? QStringLiteral(" • refine your search for more") : QString());
}

void ListPane::refresh() {
    std::vector<QStringList> rows = _content.rows(_search.text());
    // The count is taken before the rows are moved into the model, since the moved vector can no
    // longer be relied on for its size.
    const std::size_t count = rows.size();
    _rows->setRows(std::move(rows));
    _count->setText(countText(count));
    if (_empty) {
        // The stack gives up the widget without deleting it, so it is also scheduled for deletion
        // here. Each refresh starts without an empty state, so old ones do not pile up.
        _body->removeWidget(_empty);
        _empty->deleteLater();
        _empty = nullptr;
    }
    if (count == 0) {
        // An empty result means two things: with search text nothing matched, without it the list
        // itself has no rows, and the words differ to match.
        const bool searching = !_search.text().isEmpty();
        _empty = emptyState(lineIcon(_content.icon, theme().primary),
                            searching ? QStringLiteral("No matches") : _content.emptyTitle,
                            searching ? QStringLiteral("Try another search term.") : _content.emptyText);
        _body->addWidget(_empty);
        _body->setCurrentWidget(_empty);
    } else {
        _body->setCurrentWidget(_table);
    }
}

}  // namespace qb
