#pragma once

// The operating-system parts of the host program; plain C++ so the Windows side builds without Qt.
namespace qb::host {

// Gives a program started by a debugger without a console one of its own.
void attachConsoleForDebugger();

// Draws the window's title bar in the system's light or dark app theme.
void applyTitleBarTheme(void* nativeWindow);

}  // namespace qb::host
