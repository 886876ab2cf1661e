#include "ui/text_field.h"

#include "ui/theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace qb {

TextField::TextField(const QString& label, QWidget* parent) : QLineEdit(parent) {
    setLabel(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const Theme& t = theme();
    const int inset = t.size.focusRing + t.size.focusGap + t.size.fieldPadding;
    setTextMargins(inset, overhang(), inset, 0);
    // The field draws its outline, its fill and its hint itself, the hint only while the label is above; the line
    // edit underneath draws the text alone, whatever the style.
    setFrame(false);
    hideOwnPanel();
    connect(this, &QLineEdit::textChanged, this, qOverload<>(&QWidget::update));
}

void TextField::setLabel(const QString& label) {
    _label = label;
    setAccessibleName(label);
    update();
}

bool TextField::labelAbove() const { return hasFocus() || !text().isEmpty(); }

bool TextField::hintShown() const { return hasFocus() && text().isEmpty() && !placeholderText().isEmpty(); }

int TextField::overhang() const { return QFontMetrics(theme().font(theme().type.fieldLabel)).height() / 2; }

QRectF TextField::outlineRect() const {
    // Inset by the room other controls keep for their focus ring, so that fields and buttons line up.
    const Theme& t = theme();
    const int ringRoom = t.size.focusRing + t.size.focusGap;
    return QRectF(ringRoom, overhang(), width() - 2 * ringRoom, t.size.fieldHeight);
}

QRectF TextField::labelRect() const {
    const Theme& t = theme();
    const QRectF outline = outlineRect();
    const qreal left = outline.left() + t.size.fieldPadding;
    if (labelAbove()) {
        const QFontMetricsF metrics(t.font(t.type.fieldLabel));
        const qreal width = std::min(metrics.horizontalAdvance(_label), outline.width() - 2 * t.size.fieldPadding);
        return QRectF(left, outline.top() - metrics.height() / 2, width, metrics.height());
    }
    // Inside, it stands where the text will, after anything the field keeps in front of it.
    const QFontMetricsF metrics(t.font(t.type.body));
    const qreal inside = std::max(left, qreal(textMargins().left()));
    return QRectF(inside, outline.center().y() - metrics.height() / 2, width() - textMargins().right() - inside,
                  metrics.height());
}

QSize TextField::sizeHint() const {
    return QSize(QLineEdit::sizeHint().width(), overhang() + theme().size.fieldHeight);
}

QSize TextField::minimumSizeHint() const {
    return QSize(QLineEdit::minimumSizeHint().width(), overhang() + theme().size.fieldHeight);
}

void TextField::paintEvent(QPaintEvent* event) {
    const Theme& t = theme();
    const bool focused = hasFocus();
    const bool above = labelAbove();
    const qreal line = focused ? 2 : 1;
    const QRectF outline = outlineRect().adjusted(line / 2, line / 2, -line / 2, -line / 2);
    const qreal radius = t.radius.field;
    {
        QPainter fill(this);
        fill.setRenderHint(QPainter::Antialiasing);
        fill.setPen(Qt::NoPen);
        fill.setBrush(t.surface);
        fill.drawRoundedRect(outline, radius, radius);
    }
    // The typed text, the cursor and the selection; the style sheet leaves the panel itself transparent.
    QLineEdit::paintEvent(event);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF label = labelRect();
    if (above && !_label.isEmpty()) {
        // The outline opens where the label sits on it.
        QPainterPath open;
        open.addRect(QRectF(rect()));
        QPainterPath notch;
        notch.addRect(label.adjusted(-t.size.labelGap, 0, t.size.labelGap, 0));
        painter.setClipPath(open.subtracted(notch));
    }
    const QColor border = !isEnabled() ? t.hairline : focused ? t.primary : t.fieldBorder;
    painter.setPen(QPen(border, line));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, radius, radius);
    painter.setClipping(false);

    if (hintShown()) {
        const QRect line = contentsRect().marginsRemoved(textMargins());
        painter.setFont(font());
        painter.setPen(t.muted);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(placeholderText(), Qt::ElideRight, line.width()));
    }

    const QFont labelFont = t.font(above ? t.type.fieldLabel : t.type.body);
    painter.setFont(labelFont);
    painter.setPen(focused ? t.primary : t.muted);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(labelFont).elidedText(_label, Qt::ElideRight, label.width()));
}

void TextField::hideOwnPanel() {
    QPalette own = palette();
    if (own.color(QPalette::PlaceholderText).alpha() == 0 && own.color(QPalette::Base).alpha() == 0) return;
    own.setColor(QPalette::PlaceholderText, Qt::transparent);
    own.setColor(QPalette::Base, Qt::transparent);
    setPalette(own);
}

void TextField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // A style sheet's colour rule gives the placeholder a colour of its own again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) hideOwnPanel();
}

void TextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    update();
}

void TextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    update();
}

}  // namespace qb
