#include "shell/key_recovery.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace qb {

namespace {

const QColor kAccent(0xFF006E68);
const QColor kInk(0xFF182F43);
const QColor kMuted(0xFF506778);

QPixmap keyIcon(int size, qreal ratio) {
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 48.0, size / 48.0);
    QPen pen(kAccent, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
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

QLabel* text(const QString& content, const QString& name, const QString& style) {
    auto* label = new QLabel(content);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setStyleSheet(style);
    return label;
}

}  // namespace

KeyRecovery::KeyRecovery(QString databasePath, QString keyPath, QWidget* parent)
    : QWidget(parent), _databasePath(std::move(databasePath)), _keyPath(std::move(keyPath)) {
    setObjectName(QStringLiteral("KeyRecovery"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#KeyRecovery { background: #f3f6f9; }"));

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("KeyRecoveryCard"));
    card->setFixedWidth(520);
    card->setStyleSheet(
        QStringLiteral("QFrame#KeyRecoveryCard { background: white; border: 1px solid #e6ecf0; "
                       "border-radius: 16px; }"));
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("KeyRecoveryIcon"));
    icon->setPixmap(keyIcon(48, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignHCenter);

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(40, 36, 40, 40);
    cardLayout->setSpacing(14);
    cardLayout->addWidget(icon);
    cardLayout->addWidget(text(QStringLiteral("Unlock practice data"), QStringLiteral("KeyRecoveryHeading"),
                               QStringLiteral("color: %1; font-size: 22px; font-weight: 600;").arg(kInk.name())));
    cardLayout->addWidget(text(QStringLiteral("This practice data is encrypted, and this Windows account cannot "
                                              "unlock it. Enter the recovery key your administrator saved when the "
                                              "practice was set up."),
                               QStringLiteral("KeyRecoveryExplanation"),
                               QStringLiteral("color: %1; font-size: 14px;").arg(kMuted.name())));

    // Stretches rather than an alignment, so that the wrapped explanation gets the height it needs.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(card);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(row);
    layout->addStretch();
}

}  // namespace qb
