/*
 * Decides whether a date is festive, picks a greeting for it, spots a typed phrase, and draws a
 * tree button and a timed snow overlay. The overlay is driven by one animation running from 0 to
 * 1: each new value triggers a repaint, and the paint code works out every flake and the opacity
 * from that value alone, so no flake is ever moved or stored anew. When the animation finishes, a
 * callback removes the overlay and lets another one start.
 */
#include "shell/festive.h"

#include "store/clock.h"
#include "ui/theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadialGradient>
#include <cmath>
#include <numbers>
#include <random>

namespace qb {

namespace {

constexpr int kSnowMilliseconds = 12000;
constexpr int kFlakeCount = 160;
// The banner's geometry: inner spacing, text width and gaps, in logical pixels.
constexpr int kBannerPadX = 22;
constexpr int kBannerPadY = 14;
constexpr int kGreetingWidth = 520;
constexpr int kBannerGap = 12;
constexpr double kBannerAlignment = -0.72;  // -1 the top edge, 1 the bottom
constexpr int kTreePixels = 42;
constexpr int kTreeTapRadius = 30;

// The one overlay on show. If its window is destroyed first, the overlay goes with it as a child
// and this pointer turns null by itself, so snow can start again.
QPointer<Snowfall> showing;

// The part above the next lower whole number, from 0 up to but not including 1, for negative
// values too: -0.01 gives 0.99, which wraps a flake round to the far edge.
double fraction(double value) { return value - std::floor(value); }

// Speed falls in 0.25 to 0.8, radius in 1.5 to 5 pixels, and sway in 0.01 to 0.04 of the width.
// The values are returned in the order of Flake's fields; as all are doubles, a swapped pair would
// still compile.
Snowfall::Flake newFlake() {
    // Ordinary randomness, a generator of its own per flake.
    std::mt19937 generator(std::random_device{}());
    std::uniform_real_distribution<double> r(0.0, 1.0);
    const double position = r(generator);
    const double speed = 0.25 + 0.55 * r(generator);
    const double radius = 1.5 + 3.5 * r(generator);
    const double sway = 0.01 + 0.03 * r(generator);
    const double phase = 2 * std::numbers::pi * r(generator);
    return {position, speed, radius, sway, phase};
}

}  // namespace

bool isFestiveSeason(const QDateTime& when) {
    const QDate day = when.date();
    return day.month() == 12 || (day.month() == 1 && day.day() <= 6);
}

// The season is not checked here: any month but January gets the last greeting, save for the two
// dated days.
QString festiveGreeting(const QDateTime& when) {
    const QDate day = when.date();
    if (day.month() == 12 && day.day() == 25)
        return QStringLiteral("Merry Christmas! May your spines be aligned and your claims paid on first submission.");
    if (day.month() == 12 && day.day() == 24)
        return QStringLiteral(
            "Ho ho ho! Santa has a lot of chimneys tonight. Book him in for an adjustment on the 26th.");
    if (day.month() == 1) return QStringLiteral("Happy New Year from the Quillbrook elves. Fresh year, fresh day-end.");
    return QStringLiteral("Ho ho ho! Season's greetings from the Quillbrook elves.");
}

// Keeps only the last characters, as many as the phrase has, so a false start does no harm:
// "titinsel" still ends in "tinsel". Input is lowered but the phrase is not, so the phrase must be
// given in lower case. Text that is not exactly one character, such as the empty text of a
// modifier key, leaves the buffer as it was.
bool SecretPhrase::add(const QString& character) {
    if (character.size() != 1) return false;
    _buffer = (_buffer + character.toLower()).right(_phrase.size());
    if (_buffer != _phrase) return false;
    _buffer.clear();
    return true;
}

FestiveTree::FestiveTree(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("FestiveTree"));
    setToolTip(QStringLiteral("Tis the season"));
    setAccessibleName(QStringLiteral("Tis the season"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(2 * kTreeTapRadius, 2 * kTreeTapRadius);
}

// Compares squared distances, which needs no root. With a radius of 30 the limit is 900: an offset
// of (21, 21) gives 882 and hits, (22, 22) gives 968 and misses, so the square's corners do not
// react.
bool FestiveTree::hitButton(const QPoint& position) const {
    const QPoint offset = position - rect().center();
    return offset.x() * offset.x() + offset.y() * offset.y() <= kTreeTapRadius * kTreeTapRadius;
}

void FestiveTree::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Three tiers and a trunk within a 42-pixel square at the centre of the tap area.
    const QRectF box(QPointF(rect().center()) - QPointF(kTreePixels / 2.0, kTreePixels / 2.0),
                     QSizeF(kTreePixels, kTreePixels));
    const double w = box.width(), h = box.height();
    painter.setBrush(theme().festiveGreen);
    // Each tier starts 0.22 of the height below the last but is 0.34 tall, so the tiers overlap.
    // The lowest ends at 0.82, below the trunk's top at 0.78, which leaves no gap.
    for (int tier = 0; tier < 3; ++tier) {
        const double top = box.top() + h * (0.04 + 0.22 * tier);
        const double half = w * (0.22 + 0.12 * tier);
        QPainterPath shape;
        shape.moveTo(box.center().x(), top);
        shape.lineTo(box.center().x() + half, top + h * 0.34);
        shape.lineTo(box.center().x() - half, top + h * 0.34);
        shape.closeSubpath();
        painter.drawPath(shape);
    }
    painter.drawRect(QRectF(box.center().x() - w * 0.07, box.top() + h * 0.78, w * 0.14, h * 0.18));
    if (hasFocus()) {
        painter.setPen(QPen(theme().focusRing, theme().size.focusRing));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
}

Snowfall::Snowfall(QWidget& window, QString greeting, std::function<void()> completed)
    : QWidget(&window), _greeting(std::move(greeting)) {
    setObjectName(QStringLiteral("Snowfall"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window.rect());
    // A child widget does not follow its parent's size, so the overlay watches the window for
    // resizes.
    window.installEventFilter(this);
    _flakes.reserve(kFlakeCount);
    for (int i = 0; i < kFlakeCount; ++i) _flakes.push_back(newFlake());
    // The clock is a member, so it is destroyed before the QObject base deletes its children and
    // is not deleted twice.
    _clock.setParent(this);
    _clock.setObjectName(QStringLiteral("SnowClock"));
    _clock.setStartValue(0.0);
    _clock.setEndValue(1.0);
    _clock.setDuration(kSnowMilliseconds);
    connect(&_clock, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&_clock, &QVariantAnimation::finished, this, std::move(completed));
    raise();
    show();
    _clock.start();
}

// Over the twelve seconds the fade in takes 0.96 s and the fade out 1.8 s. For example, 0.04 and
// 0.925 both give about 0.5.
double Snowfall::opacityAt(double v) {
    double opacity = 1.0;
    if (v < 0.08)
        opacity = v / 0.08;
    else if (v > 0.85)
        opacity = (1.0 - v) / 0.15;
    return std::clamp(opacity, 0.0, 1.0);
}

bool Snowfall::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
}

void Snowfall::paintEvent(QPaintEvent*) {
    const double v = _clock.currentValue().toDouble();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacityAt(v));
    _paintFlakes(painter, v * kSnowMilliseconds / 1000.0);
    _paintBanner(painter);
}

void Snowfall::_paintFlakes(QPainter& painter, double t) const {
    const double w = width(), h = height();
    painter.setPen(Qt::NoPen);
    for (const Flake& flake : _flakes) {
        // The phase also sets the starting height. The range runs from 10 pixels above the window
        // to 10 below, more than the largest flake with its shadow needs (5 + 3 + 0.8), so the
        // jump from bottom to top is out of sight.
        const double y = fraction(flake.phase / (2 * std::numbers::pi) + flake.speed * t / 4) * (h + 20) - 10;
        const double x = fraction(flake.position + std::sin(flake.phase + 1.3 * t) * flake.sway) * w;
        // A soft shadow a little below and to the right, then the flake itself.
        const QPointF shadowCentre(x + 0.6, y + 0.8);
        QRadialGradient shadow(shadowCentre, flake.radius + 3.0);
        shadow.setColorAt(0.0, theme().snowShadow);
        // The shadow keeps its full colour out to the flake's radius and fades over the last 3
        // pixels; for radius 2 this stop lies at 0.4.
        shadow.setColorAt(flake.radius / (flake.radius + 3.0), theme().snowShadow);
        shadow.setColorAt(1.0, Qt::transparent);
        painter.setBrush(shadow);
        painter.drawEllipse(shadowCentre, flake.radius + 3.0, flake.radius + 3.0);
        QColor snow = theme().surface;
        snow.setAlphaF(0.9f);
        painter.setBrush(snow);
        painter.drawEllipse(QPointF(x, y), flake.radius, flake.radius);
    }
}

void Snowfall::_paintBanner(QPainter& painter) const {
    const QFont emojiFont = theme().font(theme().type.emoji);
    const QFont greetingFont = theme().font(theme().type.greeting);
    const QString tree = QStringLiteral("🎄"), santa = QStringLiteral("🎅");
    // The 2000 is only room for wrapping; the measured rectangle is what sizes the banner. Drawing
    // below uses the same font, flags and measured width, so the lines should break alike.
    const QRect text =
        QFontMetrics(greetingFont)
            .boundingRect(QRect(0, 0, kGreetingWidth, 2000), Qt::TextWordWrap | Qt::AlignCenter, _greeting);
    const QFontMetrics emoji(emojiFont);
    const int emojiWidth = std::max(emoji.horizontalAdvance(tree), emoji.horizontalAdvance(santa));
    const int bannerWidth = 2 * kBannerPadX + 2 * emojiWidth + 2 * kBannerGap + text.width();
    const int bannerHeight = 2 * kBannerPadY + std::max(text.height(), emoji.height());
    // The alignment turns into a share of the free height: (1 - 0.72) / 2 is 0.14, so with 700
    // pixels free the banner starts about 98 down.
    const QRect banner((width() - bannerWidth) / 2,
                       static_cast<int>((height() - bannerHeight) * (1.0 + kBannerAlignment) / 2.0), bannerWidth,
                       bannerHeight);

    // A raised surface: a few widening, fading outlines below it stand in for its elevation.
    painter.setPen(Qt::NoPen);
    // All six shapes have the same faint alpha; the shade deepens towards the banner because more
    // of them overlap there.
    for (int spread = 6; spread >= 1; --spread) {
        QColor shade = theme().shadow;
        shade.setAlphaF(0.05f);
        painter.setBrush(shade);
        painter.drawRoundedRect(banner.adjusted(-spread, -spread + 3, spread, spread + 3),
                                theme().radius.banner + spread, theme().radius.banner + spread);
    }
    painter.setBrush(theme().festiveRed);
    painter.drawRoundedRect(banner, theme().radius.banner, theme().radius.banner);

    const QRect inner = banner.adjusted(kBannerPadX, kBannerPadY, -kBannerPadX, -kBannerPadY);
    painter.setPen(theme().onPrimary);
    painter.setFont(emojiFont);
    painter.drawText(QRect(inner.left(), inner.top(), emojiWidth, inner.height()), Qt::AlignCenter, tree);
    // QRect::right() is left + width - 1, hence the + 1.
    painter.drawText(QRect(inner.right() - emojiWidth + 1, inner.top(), emojiWidth, inner.height()), Qt::AlignCenter,
                     santa);
    painter.setFont(greetingFont);
    painter.drawText(QRect(inner.left() + emojiWidth + kBannerGap, inner.top(), text.width(), inner.height()),
                     Qt::TextWordWrap | Qt::AlignCenter, _greeting);
}

void letItSnow(QWidget& context) {
    if (showing) return;
    QWidget* window = context.window();
    if (!window) return;
    showing = new Snowfall(*window, festiveGreeting(localNow()), [] {
        // This runs inside a signal of the overlay's own clock, so deletion is deferred until
        // control is back in the event loop. Clearing the pointer at once already allows the next
        // snowfall.
        if (showing) showing->deleteLater();
        showing = nullptr;
    });
}

}  // namespace qb
