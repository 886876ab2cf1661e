#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qb {

// Runs one screen action so that no failure leaves the Qt event handler; a failure the action does not handle
// itself is shown through errorText by the given step (the screen's message line).
void runAction(const std::function<void()>& action, const std::function<void(const QString&)>& showFailure);

// As above, for screens without a message line: the failure appears in a snack bar over the widget's window.
void runAction(QWidget* screen, const std::function<void()>& action);

// A short message at the foot of the widget's window that goes away by itself.
void showSnackBar(QWidget* screen, const QString& text);

}  // namespace qb
