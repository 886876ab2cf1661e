/*
 * Steps through a long list page by page. A click changes the page number and emits pageChanged,
 * but the label and the buttons follow only at the next setTotal, so the owner calls that after
 * each change. The widget starts hidden and shows itself once a total needs more than one page.
 */
#include "ui/pager.h"

#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace qb {

namespace {

QToolButton* pageButton(Qt::ArrowType arrow, const QString& tooltip, const QString& name) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tooltip);
    return button;
}

}  // namespace

Pager::Pager(const QString& name, int pageSize, QWidget* parent) : QWidget(parent), _pageSize(pageSize) {
    setObjectName(name);
    const Theme& t = theme();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addStretch();
    _range = styledText(QString(), name + QStringLiteral("Range"), t.type.label, t.muted);
    layout->addWidget(_range);
    _previous = pageButton(Qt::LeftArrow, QStringLiteral("Previous page"), name + QStringLiteral("Previous"));
    _next = pageButton(Qt::RightArrow, QStringLiteral("Next page"), name + QStringLiteral("Next"));
    layout->addWidget(_previous);
    layout->addWidget(_next);
    connect(_previous, &QToolButton::clicked, this, [this] { turn(-1); });
    connect(_next, &QToolButton::clicked, this, [this] { turn(1); });
    hide();
}

void Pager::setTotal(int total) {
    _total = total;
    // Rounds up, and counts an empty list as one page so that the clamp below has a valid range:
    // with 40 to a page, 81 rows give (81 + 39) / 40 = 3 pages.
    const int pages = std::max(1, (total + _pageSize - 1) / _pageSize);
    _page = std::clamp(_page, 0, pages - 1);
    const int first = total ? offset() + 1 : 0, last = std::min(total, offset() + _pageSize);
    _range->setText(QStringLiteral("%1–%2 of %3").arg(first).arg(last).arg(total));
    _previous->setEnabled(_page > 0);
    _next->setEnabled(_page < pages - 1);
    setVisible(pages > 1);
}

// Holds only the lower bound; the upper one depends on the total, so setTotal applies it.
void Pager::setPage(int page) { _page = std::max(0, page); }

void Pager::turn(int step) {
    setPage(_page + step);
    emit pageChanged(_page);
}

}  // namespace qb
