/*
 * Stops exceptions at the edge of a screen action and turns them into text for the user. The
 * overload that takes a widget passes through the one with a callback and shows the text in a
 * snack bar, a label laid over the window that removes itself.
 */
#include "ui/action_guard.h"

#include "store/formatters.h"
#include "ui/theme.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace qb {

void runAction(const std::function<void()>& action, const std::function<void(const QString&)>& showFailure) {
    try {
        action();
    } catch (...) {
        showFailure(errorText(std::current_exception()));
    }
}

void runAction(QWidget* screen, const std::function<void()>& action) {
    runAction(action, [screen](const QString& text) { showSnackBar(screen, text); });
}

void showSnackBar(QWidget* screen, const QString& text) {
    QWidget* window = screen->window();
    auto* bar = new QLabel(text, window);
    bar->setObjectName(QStringLiteral("SnackBar"));
    // Keeps markup characters in a message from being read as rich text.
    bar->setTextFormat(Qt::PlainText);
    bar->setWordWrap(true);
    const Theme& t = theme();
    bar->setFont(t.font(t.type.body));
    bar->setStyleSheet(
        QStringLiteral("QLabel#SnackBar { background: %1; color: %2; border-radius: %3px; padding: 12px 16px; }")
            .arg(t.ink.name(), t.surface.name())
            .arg(t.radius.snackBar));
    const int width = qMin(t.size.snackBarWidth, window->width() - 48);
    // The width is fixed before adjustSize so that the height follows the wrapped lines.
    bar->setFixedWidth(width);
    bar->adjustSize();
    bar->move((window->width() - width) / 2, window->height() - bar->height() - 24);
    bar->show();
    bar->raise();
    // With the bar as context, the timer lapses if the window is destroyed first.
    QTimer::singleShot(4000, bar, &QObject::deleteLater);
}

}  // namespace qb
