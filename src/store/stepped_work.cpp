#include "store/stepped_work.h"

#include <QTimer>

namespace qb {

void SteppedWork::start(QObject& owner, std::vector<Step> steps, Completion done) {
    new SteppedWork(owner, std::move(steps), std::move(done));
}

SteppedWork::SteppedWork(QObject& owner, std::vector<Step> steps, Completion done)
    : QObject(&owner), _steps(std::move(steps)), _done(std::move(done)) {
    // Even the first step waits for the event loop, so a completion never runs inside the call that started it.
    QTimer::singleShot(0, this, &SteppedWork::_next);
}

void SteppedWork::_next() {
    try {
        if (_at < _steps.size() && _steps[_at]()) ++_at;
    } catch (...) {
        _end(std::current_exception());
        return;
    }
    if (_at == _steps.size()) {
        _end(nullptr);
        return;
    }
    QTimer::singleShot(0, this, &SteppedWork::_next);
}

void SteppedWork::_end(std::exception_ptr failure) {
    Completion done = std::move(_done);
    _steps.clear();
    deleteLater();
    // The completion may end the owner and with it this object; nothing of this object is used after it.
    if (done) done(failure);
}

}  // namespace qb
