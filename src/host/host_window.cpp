/*
 * Sets up the main window's name and size and keeps its title bar in step with the system theme,
 * which can change while the program runs. Two events trigger the same call to applyTitleBarTheme.
 */
#include "host/host_window.h"

#include "host/native_host.h"

#include <QEvent>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace qb::host {

HostWindow::HostWindow() {
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QStringLiteral("Quillbrook"));
    // Logical pixels: Qt scales them by the DPI of the monitor the window is on.
    move(10, 10);
    resize(1280, 720);
    setMinimumSize(940, 580);
}

void HostWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ThemeChange) applyTitleBarTheme(reinterpret_cast<void*>(winId()));
    QWidget::changeEvent(event);
}

// The message is only observed: the base class still receives it and decides the result.
bool HostWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
#ifdef Q_OS_WIN
    if (eventType == "windows_generic_MSG" && static_cast<MSG*>(message)->message == WM_DWMCOLORIZATIONCOLORCHANGED)
        applyTitleBarTheme(reinterpret_cast<void*>(winId()));
#endif
    return QWidget::nativeEvent(eventType, message, result);
}

}  // namespace qb::host
