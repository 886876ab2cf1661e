#include "ui/drop_down.h"

#include "ui/theme.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace qb {

namespace {

class ChoiceField : public DropDown {
protected:
    void paintEvent(QPaintEvent* event) override {
        DropDown::paintEvent(event);
        const Theme& t = theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(
            QPen(isEnabled() ? t.muted : t.hairline, t.size.focusRing, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const qreal half = t.size.noteIcon / 4.0;
        const QPointF centre(width() - t.size.fieldPadding - half, height() / 2.0);
        painter.drawPolyline(QPolygonF(
            {centre + QPointF(-half, -half / 2), centre + QPointF(0, half / 2), centre + QPointF(half, -half / 2)}));
    }
};

}  // namespace

DropDown::DropDown(QWidget* parent) : QComboBox(parent) {
    setMaxVisibleItems(theme().size.dropDownRows);
    // Focus by click and tab only: a wheel passing over on the way down the page does not take it.
    setFocusPolicy(Qt::StrongFocus);
}

void DropDown::showPopup() {
    QAbstractItemView* list = view();
    const int rows = std::min(count(), maxVisibleItems());
    list->setVerticalScrollBarPolicy(count() > rows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    QComboBox::showPopup();
    // Qt sizes the list from its rows alone; the style sheet's border and padding around them come on top.
    QWidget* popup = list->window();
    int content = 0;
    for (int row = 0; row < rows; ++row) content += list->sizeHintForRow(row);
    const int wanted = content + popup->height() - list->viewport()->height();
    if (wanted <= popup->height()) return;
    QRect area = popup->geometry();
    area.setHeight(wanted);
    // Kept on the screen: above the field when there is no room under it.
    if (const QScreen* shown = screen(); shown && area.bottom() > shown->availableGeometry().bottom())
        area.moveBottom(mapToGlobal(QPoint(0, 0)).y() - 1);
    popup->setGeometry(area);
    if (count() <= rows) list->scrollToTop();
}

void DropDown::wheelEvent(QWheelEvent* event) {
    // Handed to the nearest scrolled page by hand: Qt passes only the system's own wheel events up to parents.
    for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        if (auto* page = qobject_cast<QAbstractScrollArea*>(above)) {
            QCoreApplication::sendEvent(page->verticalScrollBar(), event);
            return;
        }
    }
    event->ignore();
}

QComboBox* choiceField(const QString& name) {
    auto* field = new ChoiceField;
    field->setObjectName(name);
    field->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    field->setMinimumHeight(theme().size.fieldHeight);
    field->setCursor(Qt::PointingHandCursor);
    return field;
}

}  // namespace qb
