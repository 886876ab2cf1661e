#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <vector>

namespace qb {

// How an asynchronous operation ends: with its failure, or with a null pointer when it succeeded.
using Completion = std::function<void(std::exception_ptr failure)>;
// Pages of the copy under way so far, of its page count.
using CopyProgress = std::function<void(int pagesCopied, int pageCount)>;

// Runs an operation as a list of steps on this thread's event loop, one step per turn, so the window keeps painting
// between them. A step returns true when it is finished and false to be called again. The first failure ends the
// work. The steps (and what they hold) are released before the completion runs, so what they clean up on the way
// out is gone by then. Work whose owner goes away first ends without calling its completion.
class SteppedWork : public QObject {
    Q_OBJECT
public:
    using Step = std::function<bool()>;

    static void start(QObject& owner, std::vector<Step> steps, Completion done);

private:
    SteppedWork(QObject& owner, std::vector<Step> steps, Completion done);
    void _next();
    void _end(std::exception_ptr failure);

    std::vector<Step> _steps;
    std::size_t _at = 0;
    Completion _done;
};

}  // namespace qb
