/*
 * Gives a debugged program a console and colours the title bar by the user's theme setting. Both
 * are best effort: a failing system call ends the function quietly.
 */
#include "host/native_host.h"

#include <windows.h>

#include <io.h>

#include <cstdio>
#include <iostream>

namespace qb::host {

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE, loaded by name so the program starts where dwmapi lacks it.
constexpr DWORD kImmersiveDarkMode = 20;
using SetWindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

void reopenOnConsole(FILE* stream, int descriptor) {
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0) _dup2(_fileno(stdout), descriptor);
}

}  // namespace

void attachConsoleForDebugger() {
    // When the parent has a console it is joined and nothing is reopened; without a debugger no
    // new console is made.
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent()) return;
    if (!AllocConsole()) return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
}

void applyTitleBarTheme(void* nativeWindow) {
    DWORD light = 1;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS)
        return;
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    if (!dwm) return;
    auto setAttribute =
        reinterpret_cast<SetWindowAttribute>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
    if (setAttribute) {
        // The setting counts light apps, so 0 means dark and other values light.
        const BOOL dark = light == 0 ? TRUE : FALSE;
        setAttribute(static_cast<HWND>(nativeWindow), kImmersiveDarkMode, &dark, sizeof(dark));
    }
    // Released last, because setAttribute points into this library.
    FreeLibrary(dwm);
}

}  // namespace qb::host
