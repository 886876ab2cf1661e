#include "clinical/screens/diary_parts.h"

#include "ui/text_field.h"
#include "ui/theme.h"

#include <QIcon>
#include <QPainter>

namespace qb {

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
