#include "ui/line_icons.h"

#include "ui/theme.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace qb {

namespace {

// Draws a glyph on a 24-unit grid, scaled to whatever size is asked for.
class LineIconEngine : public QIconEngine {
public:
    LineIconEngine(Glyph glyph, QColor colour) : _glyph(glyph), _colour(std::move(colour)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        QPen pen(_colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        draw(*painter);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    QIconEngine* clone() const override { return new LineIconEngine(_glyph, _colour); }

private:
    void draw(QPainter& p) const {
        switch (_glyph) {
            case Glyph::calendar:
                p.drawRoundedRect(QRectF(4, 5, 16, 15), 2, 2);
                p.drawLine(QPointF(4, 10), QPointF(20, 10));
                p.drawLine(QPointF(8, 3), QPointF(8, 7));
                p.drawLine(QPointF(16, 3), QPointF(16, 7));
                break;
            case Glyph::person:
                p.drawEllipse(QPointF(12, 8), 3.6, 3.6);
                p.drawArc(QRectF(5, 14, 14, 12), 0, 180 * 16);
                break;
            case Glyph::people:
                p.drawEllipse(QPointF(9.5, 8.5), 3.2, 3.2);
                p.drawArc(QRectF(3, 14.5, 13, 11), 0, 180 * 16);
                p.drawArc(QRectF(13.2, 5.3, 6.4, 6.4), -90 * 16, 180 * 16);
                p.drawArc(QRectF(14, 14.5, 8, 11), 0, 90 * 16);
                break;
            case Glyph::shield: {
                QPainterPath path;
                path.moveTo(12, 3);
                path.lineTo(19, 6);
                path.cubicTo(19, 13, 16.5, 18, 12, 21);
                path.cubicTo(7.5, 18, 5, 13, 5, 6);
                path.closeSubpath();
                p.drawPath(path);
                p.drawLine(QPointF(9, 12), QPointF(11.2, 14.2));
                p.drawLine(QPointF(11.2, 14.2), QPointF(15.2, 10));
                break;
            }
            case Glyph::clipboard:
                p.drawRoundedRect(QRectF(5, 5, 14, 16), 2, 2);
                p.drawRoundedRect(QRectF(9, 3, 6, 4), 1, 1);
                p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
                p.drawLine(QPointF(8.5, 16), QPointF(13.5, 16));
                break;
            case Glyph::eye:
                p.drawEllipse(QRectF(3, 7, 18, 10));
                p.drawEllipse(QPointF(12, 12), 2.6, 2.6);
                break;
            case Glyph::wallet:
                p.drawRoundedRect(QRectF(3, 6, 18, 13), 2, 2);
                p.drawLine(QPointF(3, 10), QPointF(21, 10));
                p.drawLine(QPointF(15, 15), QPointF(18, 15));
                break;
            case Glyph::list:
                for (double y : {7.0, 12.0, 17.0}) {
                    p.drawPoint(QPointF(5, y));
                    p.drawLine(QPointF(9, y), QPointF(20, y));
                }
                break;
            case Glyph::gear:
                p.drawEllipse(QPointF(12, 12), 3, 3);
                for (int i = 0; i < 8; ++i) {
                    p.save();
                    p.translate(12, 12);
                    p.rotate(i * 45);
                    p.drawLine(QPointF(0, -6), QPointF(0, -8.5));
                    p.restore();
                }
                p.drawEllipse(QPointF(12, 12), 6, 6);
                break;
            case Glyph::gauge:
                p.drawArc(QRectF(3, 5, 18, 18), 0, 180 * 16);
                p.drawLine(QPointF(3, 14), QPointF(21, 14));
                p.drawLine(QPointF(12, 14), QPointF(16, 8.5));
                break;
            case Glyph::restore:
                p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 300 * 16);
                p.drawLine(QPointF(16, 4.6), QPointF(16.1, 8.6));
                p.drawLine(QPointF(16, 4.6), QPointF(12.2, 4.4));
                p.drawLine(QPointF(12, 8), QPointF(12, 12.5));
                p.drawLine(QPointF(12, 12.5), QPointF(15, 14));
                break;
            case Glyph::folder: {
                QPainterPath path;
                path.moveTo(3, 7);
                path.lineTo(3, 19);
                path.lineTo(21, 19);
                path.lineTo(21, 9);
                path.lineTo(12, 9);
                path.lineTo(10, 6);
                path.lineTo(4, 6);
                path.closeSubpath();
                p.drawPath(path);
                break;
            }
            case Glyph::building:
                p.drawRect(QRectF(5, 4, 10, 16));
                p.drawRect(QRectF(15, 10, 5, 10));
                for (double y : {8.0, 12.0, 16.0}) p.drawLine(QPointF(8, y), QPointF(12, y));
                break;
            case Glyph::plus:
                p.drawLine(QPointF(12, 5), QPointF(12, 19));
                p.drawLine(QPointF(5, 12), QPointF(19, 12));
                break;
            case Glyph::lock:
                p.drawRoundedRect(QRectF(5, 10, 14, 10), 2, 2);
                p.drawArc(QRectF(8, 4, 8, 10), 0, 180 * 16);
                p.drawLine(QPointF(8, 9), QPointF(8, 10));
                p.drawLine(QPointF(16, 9), QPointF(16, 10));
                break;
            case Glyph::refresh:
                p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 280 * 16);
                p.drawLine(QPointF(18.1, 8.5), QPointF(18.5, 4.8));
                p.drawLine(QPointF(18.1, 8.5), QPointF(14.5, 8));
                break;
            case Glyph::pen: {
                QPainterPath path;
                path.moveTo(4, 20);
                path.lineTo(5, 15.5);
                path.lineTo(15.5, 5);
                path.lineTo(19, 8.5);
                path.lineTo(8.5, 19);
                path.closeSubpath();
                p.drawPath(path);
                p.drawLine(QPointF(13, 7.5), QPointF(16.5, 11));
                break;
            }
            case Glyph::upload:
                p.drawLine(QPointF(12, 4), QPointF(12, 15));
                p.drawLine(QPointF(12, 4), QPointF(7.5, 8.5));
                p.drawLine(QPointF(12, 4), QPointF(16.5, 8.5));
                p.drawLine(QPointF(5, 15), QPointF(5, 19.5));
                p.drawLine(QPointF(5, 19.5), QPointF(19, 19.5));
                p.drawLine(QPointF(19, 19.5), QPointF(19, 15));
                break;
            case Glyph::warning: {
                QPainterPath path;
                path.moveTo(12, 3.5);
                path.lineTo(21, 19.5);
                path.lineTo(3, 19.5);
                path.closeSubpath();
                p.drawPath(path);
                p.drawLine(QPointF(12, 9.5), QPointF(12, 13.5));
                p.drawPoint(QPointF(12, 16.5));
                break;
            }
            case Glyph::search:
                p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
                p.drawLine(QPointF(15, 15), QPointF(20, 20));
                break;
        }
    }

    Glyph _glyph;
    QColor _colour;
};

}  // namespace

QIcon lineIcon(Glyph glyph, const QColor& colour) { return QIcon(new LineIconEngine(glyph, colour)); }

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

}  // namespace qb
