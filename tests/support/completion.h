#pragma once

#include "store/stepped_work.h"

#include <QString>
#include <exception>
#include <functional>

namespace qb::test {

// Starts an asynchronous operation and runs this thread's event loop until it completes; returns its failure,
// null when it succeeded. Needs the application of the test's main (qb_event_loop_test_main or the screen tests').
std::exception_ptr awaitCompletion(const std::function<void(Completion)>& start);

// The message of a failure of the system's own kinds, "(succeeded)" for none.
QString failureText(const std::exception_ptr& failure);

}  // namespace qb::test
