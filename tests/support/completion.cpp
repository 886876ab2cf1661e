#include "support/completion.h"

#include "store/errors.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace qb::test {

void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

std::exception_ptr awaitCompletion(const std::function<void(Completion)>& start) {
    ensureApplication();
    QEventLoop loop;
    bool completed = false;
    std::exception_ptr result;
    start([&](std::exception_ptr failure) {
        completed = true;
        result = failure;
        loop.quit();
    });
    if (!completed) loop.exec();
    return result;
}

QString failureText(const std::exception_ptr& failure) {
    if (!failure) return QStringLiteral("(succeeded)");
    try {
        std::rethrow_exception(failure);
    } catch (const Error& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
}

}  // namespace qb::test
