// The quillbrook program: the Qt application, its main window and the application library from data/.
#include "host/host_window.h"
#include "host/native_host.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using AppMain = int (*)(QWidget* window, int argc, const char* const* argv);

// While the application is created: a window system that cannot be reached ends the program with exit code 1,
// as any window that cannot be created does, instead of aborting it.
void endWithOneOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (type == QtFatalMsg) std::_Exit(1);
}

// Shows the window once its first frame has been painted, so it never appears half-drawn.
void showAfterFirstFrame(QWidget& window) {
    window.ensurePolished();
    window.grab();
    window.showNormal();
    qb::host::applyTitleBarTheme(reinterpret_cast<void*>(window.winId()));
}

// For the program's own end-to-end test: report what the window shows, then close it as a user would.
void closeWhenShownIfAsked(QWidget& window) {
    if (qEnvironmentVariableIsEmpty("QUILLBROOK_CLOSE_WHEN_SHOWN")) return;
    QTimer::singleShot(0, &window, [&window] {
        std::printf("shown \"%s\" %dx%d\n", qPrintable(window.windowTitle()), window.width(), window.height());
        std::fflush(stdout);
        window.close();
    });
}

}  // namespace

int main(int argc, char** argv) {
    qb::host::attachConsoleForDebugger();
    const QtMessageHandler previousHandler = qInstallMessageHandler(endWithOneOnFatal);
    QApplication application(argc, argv);
    qInstallMessageHandler(previousHandler);
    qb::host::HostWindow window;

    QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app")));
    const auto appMain = reinterpret_cast<AppMain>(library.resolve("quillbrook_app_main"));
    if (!appMain) return 1;

    // The application receives the arguments after the program path, as UTF-8, and does not use them.
    std::vector<QByteArray> arguments;
    for (const QString& argument : QCoreApplication::arguments().mid(1)) arguments.push_back(argument.toUtf8());
    std::vector<const char*> pointers;
    for (const QByteArray& argument : arguments) pointers.push_back(argument.constData());
    const int built = appMain(&window, static_cast<int>(pointers.size()), pointers.data());
    if (built == 2) return 0;  // the program was started again in this one's place
    if (built != 0) return 1;

    showAfterFirstFrame(window);
    closeWhenShownIfAsked(window);
    application.exec();
    return 0;
}
