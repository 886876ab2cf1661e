/*
 * Asks for the recovery key on a card and, once the key opens the encrypted database, puts the
 * application shell in the card's place. The constructor places everything on one page widget, so
 * that unlock can swap that page for the Desktop in a single step. unlock checks the code's form,
 * opens the database, saves the key, builds the session and only then touches the layout. A
 * refused code or an exception from those steps ends in _showError with the card still in place.
 */
#include "shell/key_recovery.h"
#include "platform/wording.h"

#include "shell/desktop.h"
#include "shell/startup.h"
#include "store/key_vault.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

namespace {

// Draws the key on a 48-unit grid scaled to size. With size 96 and ratio 2 the pixmap has 192
// device pixels a side, the scale is 2, and the ring's centre (15, 24) lands at logical (30, 48).
// The ratio is set before the painter opens, because the painter takes its logical coordinates
// from it.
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
    // The shaft starts on the ring's right edge, 15 + 8.5 = 23.5; the two strokes after it are the
    // teeth.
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
    // Its card is built from the kit, as the sign-in gate's is, so it needs the shell's look before the shell.
    applyTheme(*qApp);
    const Theme& t = theme();
    _page = new QWidget;
    _page->setObjectName(QStringLiteral("KeyRecoveryPage"));
    _page->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps this background off the card and labels inside the page.
    _page->setStyleSheet(QStringLiteral("QWidget#KeyRecoveryPage { background: %1; }").arg(t.background.name()));
    setFont(t.font(t.type.body));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_page);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("KeyRecoveryCard"));
    card->setFixedWidth(t.size.noticeCardWidth);
    shapeCard(*card, Elevation::Raised);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("KeyRecoveryIcon"));
    icon->setPixmap(keyIcon(t.size.noticeIcon, devicePixelRatioF()));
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

    _code = new TextField(QStringLiteral("Recovery key"));
    _code->setObjectName(QStringLiteral("recoveryKey"));
    recoveryKeyEntry(*_code);
    connect(_code, &QLineEdit::returnPressed, this, &KeyRecovery::unlock);
    cardLayout->addWidget(_code);
    _error = styledText(QString(), QStringLiteral("KeyRecoveryError"), t.type.message, t.error);
    _error->hide();
    cardLayout->addWidget(_error);
    auto* unlockButton = filledButton(QStringLiteral("Unlock"), QStringLiteral("unlock"));
    connect(unlockButton, &QPushButton::clicked, this, &KeyRecovery::unlock);
    cardLayout->addWidget(unlockButton);

    centreCard(*_page, card);
    // Focus given to this screen goes on to the code field; unlock removes the proxy before the
    // field is destroyed.
    setFocusProxy(_code);
    _code->setFocus();
}

void KeyRecovery::unlock() {
    const std::optional<QString> key = KeyVault::parseRecoveryCode(_code->text());
    if (!key) {
        _showError(QStringLiteral("A recovery key has 64 letters and digits (0-9, A-F)."));
        return;
    }
    QWidget* desktop = nullptr;
    try {
        Database database = KeyVault::openEncrypted(_databasePath, *key);
        KeyVault::save(_keyPath, *key);
        const QDir folder = QFileInfo(_databasePath).dir();
        Session session;
        session.store = std::make_unique<Store>(std::move(database), *key);
        session.devices = std::make_unique<DeviceMemory>(folder.filePath(QStringLiteral("device.dat")));
        session.updates = _updates(folder.path());
        // Desktop receives references into the session, so the session is moved to process-wide
        // keeping first; as a local it would end with this block.
        Session& kept = keepForProcess(std::move(session));
        // Built inside the try block, so an exception from its constructor also leaves the card in
        // place.
        desktop = new Desktop(*kept.store, *kept.devices, *kept.updates);
    } catch (const WrongKey&) {
        _showError(QStringLiteral("That recovery key does not unlock this data."));
        return;
    } catch (...) {
        _showError(QStringLiteral("The practice data could not be opened."));
        return;
    }
    // Unlocked for the rest of the process: the shell takes this screen's place.
    delete layout()->replaceWidget(_page, desktop);
    // replaceWidget only takes the page out of the layout; it stays a child of this widget until
    // deleted. The deletion is deferred because the signal that runs unlock can come from a button
    // or field inside the page.
    _page->hide();
    _page->deleteLater();
    setFocusProxy(nullptr);
    desktop->setFocus();
}

void KeyRecovery::_showError(const QString& text) {
    _error->setText(text);
    _error->show();
}

}  // namespace qb
