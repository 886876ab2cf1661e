#include "ui/material_dialog.h"

#include "ui/action_guard.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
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

// The part of a tall dialog between its title and its buttons. It asks for the whole height of its content, so
// that the dialog grows as far as its window lets it, and gives up any of it when the window is shorter.
class DialogBody : public QScrollArea {
public:
    explicit DialogBody(QWidget* content) {
        setObjectName(QStringLiteral("dialogBody"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(content);
        // On the dialog's own surface.
        viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QScrollArea, #dialogBodyContent { background: transparent; }"));
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const QWidget* content = widget();
        const int inner = width - verticalScrollBar()->sizeHint().width();
        return content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height();
    }
    QSize sizeHint() const override {
        const QSize content = widget()->sizeHint();
        return {content.width() + verticalScrollBar()->sizeHint().width(), content.height()};
    }
    QSize minimumSizeHint() const override { return {widget()->minimumSizeHint().width(), 0}; }
};

bool holds(QLayoutItem* item, const QWidget* widget) {
    if (QWidget* own = item->widget()) return own == widget || own->isAncestorOf(widget);
    if (QLayout* inner = item->layout())
        for (int i = 0; i < inner->count(); ++i)
            if (holds(inner->itemAt(i), widget)) return true;
    return false;
}

// A control that takes what the user types or chooses, as opposed to a button or a text to read.
bool isField(QWidget* widget) {
    if (auto* line = qobject_cast<QLineEdit*>(widget)) return !line->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    if (auto* rich = qobject_cast<QTextEdit*>(widget)) return !rich->isReadOnly();
    return qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget);
}

bool canTakeFocus(const QWidget* widget) {
    return widget && widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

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

void MaterialDialog::setSafeButton(QPushButton* button) { _safeButton = button; }

void MaterialDialog::attempt(const std::function<void()>& action,
                             const std::function<void(const QString&)>& alsoShown) {
    bool refused = false;
    runAction(action, [&](const QString& text) {
        refused = true;
        showRefusal(text);
        if (alsoShown) alsoShown(text);
    });
    if (!refused) showRefusal(QString());
}

void MaterialDialog::showRefusal(const QString& text) {
    if (!_errorLine) {
        if (text.isEmpty()) return;
        const Theme& t = theme();
        _errorLine = styledText(QString(), QStringLiteral("dialogError"), t.type.message,
                                _refusalColour.isValid() ? _refusalColour : t.error);
        _errorLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Above the buttons, outside any scrolling body, so that it is in view whenever they are.
        if (const Foot at = foot(); at.layout)
            at.layout->insertWidget(at.index, _errorLine);
        else
            _errorLine->setParent(this);
    }
    _errorLine->setText(text);
    _errorLine->setVisible(!text.isEmpty());
}

QString MaterialDialog::refusal() const { return _errorLine ? _errorLine->text() : QString(); }

void MaterialDialog::setRefusalColour(const QColor& colour) {
    _refusalColour = colour;
    if (_errorLine) setTextColour(*_errorLine, colour);
}

MaterialDialog::Foot MaterialDialog::foot() const {
    auto* top = qobject_cast<QBoxLayout*>(layout());
    if (!top) return {};
    if (_defaultButton)
        // The row of buttons may sit in a part of the dialog that has its own layout.
        for (QBoxLayout* within = top; within;) {
            QBoxLayout* deeper = nullptr;
            for (int i = 0; i < within->count() && !deeper; ++i) {
                QLayoutItem* item = within->itemAt(i);
                if (!holds(item, _defaultButton)) continue;
                QWidget* part = item->widget();
                if (item->widget() == _defaultButton || item->layout()) return {within, i};
                deeper = qobject_cast<QBoxLayout*>(part->layout());
            }
            within = deeper;
        }
    const int last = top->count() - 1;
    return {top, last >= 0 && top->itemAt(last)->layout() ? last : top->count()};
}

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
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) fit();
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
    if (!isAncestorOf(QApplication::focusWidget())) focusFirst();
}

void MaterialDialog::focusFirst() {
    for (QWidget* candidate = nextInFocusChain(); candidate != this; candidate = candidate->nextInFocusChain())
        if (isAncestorOf(candidate) && canTakeFocus(candidate) && isField(candidate)) {
            candidate->setFocus(Qt::OtherFocusReason);
            return;
        }
    QPushButton* main = _safeButton ? _safeButton.data() : _defaultButton.data();
    if (canTakeFocus(main))
        main->setFocus(Qt::OtherFocusReason);
    else
        moveFocus(true, Qt::OtherFocusReason);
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
    const auto natural = [&] { return hasHeightForWidth() ? heightForWidth(width) : sizeHint().height(); };
    const int available = std::max(0, parentWidget()->height() - 2 * theme().size.dialogMargin);
    int height = natural();
    if (height > available && !_bodyScrolls) {
        scrollBody();
        height = natural();
    }
    resize(width, std::min(height, available));
    place();
}

void MaterialDialog::scrollBody() {
    _bodyScrolls = true;
    const Foot at = foot();
    // A dialog whose buttons sit in a part of its own scrolls that part itself.
    auto* box = qobject_cast<QBoxLayout*>(layout());
    if (!box || at.layout != box) return;
    const int end = _errorLine && box->indexOf(_errorLine) >= 0 ? box->indexOf(_errorLine) : at.index;
    QLayoutItem* head = box->count() > 0 ? box->itemAt(0) : nullptr;
    const int first = head && head->widget() && head->widget()->objectName() == QStringLiteral("dialogTitle") ? 1 : 0;
    if (end <= first) return;
    QPointer<QWidget> focused = QApplication::focusWidget();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("dialogBodyContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(box->spacing());
    for (int moved = first; moved < end; ++moved) {
        const int stretch = box->stretch(first);
        QLayoutItem* item = box->takeAt(first);
        if (QWidget* widget = item->widget()) {
            column->addWidget(widget, stretch, item->alignment());
            delete item;
        } else if (QLayout* inner = item->layout()) {
            column->addLayout(inner, stretch);
        } else {
            column->addItem(item);
        }
    }
    auto* body = new DialogBody(content);
    box->insertWidget(first, body, 1);
    // Moved widgets show with their new parent now rather than on the next turn of the event loop.
    body->show();
    if (focused && isAncestorOf(focused) && !focused->hasFocus()) focused->setFocus(Qt::OtherFocusReason);
}

void MaterialDialog::place() {
    const QWidget* window = parentWidget();
    _scrim->setGeometry(window->rect());
    move(std::max(0, (window->width() - width()) / 2), std::max(0, (window->height() - height()) / 2));
    _scrim->update();
}

}  // namespace qb
