#include "shell/key_recovery.h"
#include "platform/wording.h"

#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace qb {

namespace {

QPixmap keyIcon(int size, qreal ratio) {
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 48.0, size / 48.0);
    QPen pen(theme().primary, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawEllipse(QPointF(15, 24), 8.5, 8.5);
    QPainterPath blade;
    blade.moveTo(23.5, 24);
    blade.lineTo(42, 24);
    blade.moveTo(35, 24);
    blade.lineTo(35, 31);
    blade.moveTo(41, 24);
    blade.lineTo(41, 29);
    painter.drawPath(blade);
    return pixmap;
}

}  // namespace

KeyRecovery::KeyRecovery(QString databasePath, QString keyPath, QWidget* parent)
    : QWidget(parent), _databasePath(std::move(databasePath)), _keyPath(std::move(keyPath)) {
    setObjectName(QStringLiteral("KeyRecovery"));
    setAttribute(Qt::WA_StyledBackground);
    const Theme& t = theme();
    setStyleSheet(QStringLiteral("QWidget#KeyRecovery { background: %1; }").arg(t.background.name()));

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("KeyRecoveryCard"));
    card->setFixedWidth(520);
    card->setStyleSheet(
        QStringLiteral("QFrame#KeyRecoveryCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
            .arg(t.surface.name(), t.hairline.name()));
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("KeyRecoveryIcon"));
    icon->setPixmap(keyIcon(48, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignHCenter);

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(40, 36, 40, 40);
    cardLayout->setSpacing(14);
    cardLayout->addWidget(icon);
    auto* heading = headline(QStringLiteral("Unlock practice data"), QStringLiteral("KeyRecoveryHeading"));
    auto* explanation = supportingText(QString::fromUtf8(platform::wording::keyRecoveryExplanation()),
                                       QStringLiteral("KeyRecoveryExplanation"));
    for (QLabel* label : {heading, explanation}) {
        label->setAlignment(Qt::AlignHCenter);
        cardLayout->addWidget(label);
    }

    centreCard(*this, card);
}

}  // namespace qb
