#include "clinical/screens/diary_parts.h"

#include "ui/text_field.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QIcon>
#include <QPainter>

namespace qb {

namespace {

// The outlined drop-down with a chevron at its end in the muted colour.
class ChoiceField : public QComboBox {
protected:
    void paintEvent(QPaintEvent* event) override {
        QComboBox::paintEvent(event);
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

QComboBox* choiceField(const QString& name) {
    auto* field = new ChoiceField;
    field->setObjectName(name);
    field->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    field->setMinimumHeight(theme().size.fieldHeight);
    field->setCursor(Qt::PointingHandCursor);
    return field;
}

TextField* namedField(const QString& label, const QString& name) {
    auto* field = new TextField(label);
    field->setObjectName(name);
    return field;
}

QIcon paintedIcon(int size, const std::function<void(QPainter& painter)>& draw) {
    QPixmap icon(size * 2, size * 2);
    icon.setDevicePixelRatio(2);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    painter.end();
    return QIcon(icon);
}

QIcon chevron(bool forward) {
    const Theme& t = theme();
    const int size = t.size.cardIcon;
    return paintedIcon(size, [&](QPainter& painter) {
        painter.setPen(QPen(t.primary, size / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const qreal near = size * 0.38;
        const qreal far = size * 0.62;
        const qreal tip = forward ? far : near;
        const qreal back = forward ? near : far;
        painter.drawPolyline(
            QPolygonF({QPointF(back, size * 0.25), QPointF(tip, size * 0.5), QPointF(back, size * 0.75)}));
    });
}

QString patientChoice(const Row& patient) {
    return patient.text(QStringLiteral("name")) + QStringLiteral(" · #") +
           QString::number(patient.integer(QStringLiteral("file")));
}

}  // namespace qb
