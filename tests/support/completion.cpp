#include "support/completion.h"

#include "store/errors.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <stdexcept>

namespace qb::test {

std::exception_ptr awaitCompletion(const std::function<void(Completion)>& start) {
    // Without an application the loop would return at once, and the operation would seem to have succeeded.
    if (!QCoreApplication::instance()) throw std::logic_error("awaitCompletion needs the test main's application");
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
