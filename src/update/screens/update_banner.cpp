/*
 * Shows a strip that offers the available release and hides itself while there is none. The
 * controller's changed signal runs refresh(), which sets visibility, tint, icon and text from the
 * release; paintEvent() then fills the strip with the stored tint. Both buttons open the same
 * update dialog.
 */
#include "update/screens/update_banner.h"

#include "ui/screen_parts.h"
#include "ui/theme.h"
#include "update/screens/update_dialog.h"
#include "update/update_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace qb {

namespace {

// The banner's icon, drawn at the screen's pixel density: for a required release an exclamation mark on a disc of
// the colour, otherwise an arrow coming down into a tray, the mark of a system update.
QPixmap bannerIcon(bool required, const QColor& colour, qreal pixelRatio) {
    const int size = theme().size.bannerIcon;
    // The pixmap is sized in device pixels, and the ratio set next lets the painter work in
    // logical ones: a size of 24 at ratio 1.5 gives 36 by 36 pixels, still drawn as 24 by 24.
    QPixmap pixmap(QSize(size, size) * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);  // drawn on the 24-unit grid icons are designed on
    if (required) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(2, 2, 20, 20));
        // The mark is painted over the disc in the surface colour, so it looks cut out. The bar
        // ends at 6.5 + 7.8 = 14.3 and the dot starts at 15.6, which leaves a gap of 1.3 units.
        painter.setBrush(theme().surface);
        painter.drawRoundedRect(QRectF(10.8, 6.5, 2.4, 7.8), 1.2, 1.2);
        painter.drawEllipse(QRectF(10.7, 15.6, 2.6, 2.6));
        return pixmap;
    }
    QPen pen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawLine(QPointF(12, 3.5), QPointF(12, 14));
    // No brush is set on this branch, so both open paths are only stroked: the head stays a
    // chevron and the tray stays open at the top.
    QPainterPath head;
    head.moveTo(7.5, 9.8);
    head.lineTo(12, 14.3);
    head.lineTo(16.5, 9.8);
    painter.drawPath(head);
    QPainterPath tray;
    tray.moveTo(4, 14.5);
    tray.lineTo(4, 19.5);
    tray.lineTo(20, 19.5);
    tray.lineTo(20, 14.5);
    painter.drawPath(tray);
    return pixmap;
}

}  // namespace

UpdateBanner::UpdateBanner(UpdateController& updates, Store& store, QWidget* parent)
    : QWidget(parent), _updates(updates) {
    const Theme& t = theme();
    setObjectName(QStringLiteral("UpdateBanner"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 6, 16, 6);
    row->setSpacing(12);
    _icon = new QLabel;
    _icon->setObjectName(QStringLiteral("bannerIcon"));
    _icon->setFixedSize(t.size.bannerIcon, t.size.bannerIcon);
    row->addWidget(_icon);
    _text = styledText(QString(), QStringLiteral("bannerText"), t.type.body, t.ink);
    row->addWidget(_text, 1, Qt::AlignVCenter);
    auto* whatsNew = textButton(QStringLiteral("What's new"), QStringLiteral("bannerWhatsNew"));
    row->addWidget(whatsNew);
    auto* update = tonalButton(QStringLiteral("Update"), QStringLiteral("bannerUpdate"));
    row->addWidget(update);
    // The store is captured by reference, so it must outlive the banner.
    for (QPushButton* button : {whatsNew, update})
        connect(button, &QPushButton::clicked, this, [this, &store] { showUpdateDialog(*this, _updates, store); });
    connect(&updates, &UpdateController::changed, this, &UpdateBanner::refresh);
    // A release may have been found before the banner was made; without this call it would show
    // only at the next change signal.
    refresh();
}

void UpdateBanner::refresh() {
    const Theme& t = theme();
    const std::optional<UpdateInfo>& release = _updates.available();
    // Comes before the early return, so that a release that is no longer offered hides the banner.
    // The old tint, icon and text stay set but unseen.
    setVisible(release.has_value());
    if (!release) return;
    _tint = release->required ? t.requiredTint : t.updateTint;
    // Drawn anew on each refresh, for the pixel ratio the banner has at that moment.
    _icon->setPixmap(bannerIcon(release->required, release->required ? t.error : t.primary, devicePixelRatioF()));
    _text->setText(
        release->required
            ? QStringLiteral("Quillbrook %1 is a required update. Install it as soon as you can.").arg(release->version)
            : QStringLiteral("Quillbrook %1 is available.").arg(release->version));
    // Only paintEvent() reads the tint, so a new colour needs a repaint of the whole strip, which
    // the label changes alone would not request.
    update();
}

// A widget paints before its children, so the icon, text and buttons lie on top of the tint.
void UpdateBanner::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), _tint); }

}  // namespace qb
