#include "host/native_host.h"

namespace qb::host {

// A program started from a terminal or a debugger already writes to it.
void attachConsoleForDebugger() {}

// The window manager draws the frame in the desktop's own light or dark scheme, as Qt's platform theme reports it.
void applyTitleBarTheme(void*) {}

}  // namespace qb::host
