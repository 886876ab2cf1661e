#include "ui/material_dialog.h"

#include "ui/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace qb {

namespace {

// One soft shadow under a raised surface: how far down it falls, how far it fades out, how dark it is at the edge.
struct ShadowLayer {
    int drop;
    int blur;
    int alpha;
};

// A wide shadow that carries the height and a tight one that settles the edge, as a dialog's elevation casts them.
constexpr ShadowLayer kDialogShadow[] = {{8, 24, 46}, {2, 6, 38}};

void paintShadow(QPainter& painter, const QRect& surface, int radius) {
    painter.setPen(Qt::NoPen);
    for (const ShadowLayer& layer : kDialogShadow) {
        // Faint rounded rectangles growing outwards pile up into a shadow that fades over the blur distance.
        QColor ring = theme().shadow;
        ring.setAlphaF(layer.alpha / 255.0 / layer.blur);
        painter.setBrush(ring);
        const QRectF cast = QRectF(surface).translated(0, layer.drop);
        for (int spread = layer.blur; spread > 0; --spread) {
            const qreal grown = spread - layer.blur / 2.0;
            painter.drawRoundedRect(cast.adjusted(-grown, -grown, grown, grown), radius + grown, radius + grown);
        }
    }
}

// Dims the whole window behind its dialog, casts the dialog's shadow and takes every click outside the dialog.
class DialogScrim : public QWidget {
public:
    DialogScrim(QWidget& window, MaterialDialog& dialog, MaterialDialog::OutsideClick outsideClick)
        : QWidget(&window), _dialog(dialog), _outsideClick(outsideClick) {
        setObjectName(QStringLiteral("DialogScrim"));
        setAttribute(Qt::WA_NoMousePropagation);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), theme().scrim);
        painter.setRenderHint(QPainter::Antialiasing);
        paintShadow(painter, _dialog.geometry(), theme().radius.dialog);
    }

    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (_outsideClick == MaterialDialog::OutsideClick::Dismisses) _dialog.reject();
    }

private:
    MaterialDialog& _dialog;
    MaterialDialog::OutsideClick _outsideClick;
};

}  // namespace

MaterialDialog::MaterialDialog(QWidget& parent, OutsideClick outsideClick) : QDialog(parent.window()) {
    // A part of the window rather than a window of its own, so that it can dim the window and cast a soft shadow
    // on any display, with or without a compositor.
    setWindowFlags(Qt::Widget);
    QWidget* window = parentWidget();
    _scrim = new DialogScrim(*window, *this, outsideClick);
    window->installEventFilter(this);
    // It belongs to the screen that opened it, not to the window it is drawn in.
    if (&parent != window) connect(&parent, &QObject::destroyed, this, &QObject::deleteLater);
}

MaterialDialog::~MaterialDialog() { delete _scrim.data(); }

void MaterialDialog::setDefaultButton(QPushButton* button) { _defaultButton = button; }

void MaterialDialog::keyPressEvent(QKeyEvent* event) {
    // QDialog finds its default button only among the buttons of its own window, and this dialog is drawn in
    // its parent's: once a button has had the focus and lost it, QDialog would find none, so Enter is handled here.
    const bool enter = (event->key() == Qt::Key_Return && !event->modifiers()) ||
                       (event->key() == Qt::Key_Enter && (event->modifiers() & ~Qt::KeypadModifier) == 0);
    if (enter) {
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        QPushButton* pressed = focused && isAncestorOf(focused) ? focused : _defaultButton.data();
        if (pressed && pressed->isVisible() && pressed->isEnabled()) pressed->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool MaterialDialog::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // A line shown or a text changed asks for a new layout, and so for a new size.
    if (event->type() == QEvent::LayoutRequest && isVisible()) fit();
    return handled;
}

bool MaterialDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) place();
    return QDialog::eventFilter(watched, event);
}

void MaterialDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    QWidget* focus = QApplication::focusWidget();
    _focusBefore = isAncestorOf(focus) ? nullptr : focus;
    _scrim->show();
    _scrim->raise();
    raise();
    fit();
    if (!isAncestorOf(QApplication::focusWidget())) moveFocus(true, Qt::OtherFocusReason);
}

void MaterialDialog::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        _scrim->hide();
        if (_focusBefore && _focusBefore->isVisible() && isAncestorOf(QApplication::focusWidget()))
            _focusBefore->setFocus(Qt::OtherFocusReason);
    }
    QDialog::hideEvent(event);
}

void MaterialDialog::paintEvent(QPaintEvent*) {
    const Theme& t = theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(t.surface);
    painter.drawRoundedRect(rect(), t.radius.dialog, t.radius.dialog);
}

bool MaterialDialog::focusNextPrevChild(bool next) {
    if (!isVisible()) return QDialog::focusNextPrevChild(next);
    return moveFocus(next, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// Focus goes round the dialog's own controls, never to the screen behind the scrim.
bool MaterialDialog::moveFocus(bool next, Qt::FocusReason reason) {
    QWidget* start = QApplication::focusWidget();
    if (!isAncestorOf(start)) start = this;
    QWidget* candidate = start;
    do {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (isAncestorOf(candidate) && (candidate->focusPolicy() & Qt::TabFocus) && candidate->isEnabled() &&
            candidate->isVisible()) {
            candidate->setFocus(reason);
            return true;
        }
    } while (candidate != start);
    return false;
}

void MaterialDialog::fit() {
    // Wrapped texts need their height at the dialog's width, which a size hint alone does not give.
    const int width = std::clamp(sizeHint().width(), minimumWidth(), maximumWidth());
    resize(width, hasHeightForWidth() ? heightForWidth(width) : sizeHint().height());
    place();
}

void MaterialDialog::place() {
    const QWidget* window = parentWidget();
    _scrim->setGeometry(window->rect());
    move(std::max(0, (window->width() - width()) / 2), std::max(0, (window->height() - height()) / 2));
    _scrim->update();
}

}  // namespace qb
