#pragma once

#include "platform/bytes.h"

#include <windows.h>

#include <string>

namespace qb::platform::win32 {

// Looks a function up in a system library, loading the library from System32 by file name; the library
// stays loaded for the rest of the process. Throws PlatformError when either cannot be found.
template <class Function>
Function systemFunction(const wchar_t* library, const char* name) {
    HMODULE module = ::LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) throw PlatformError("Could not load a system library (" + std::to_string(::GetLastError()) + ").");
    FARPROC address = ::GetProcAddress(module, name);
    if (!address) throw PlatformError(std::string("Could not find the system function ") + name + ".");
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

inline std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    int size =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (size <= 0) throw PlatformError("A path is not valid UTF-8.");
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

inline std::string narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0) throw PlatformError("A path cannot be written as UTF-8.");
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// The value of an environment variable as UTF-8; empty when it is not set.
inline std::string environment(const wchar_t* name) {
    DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    DWORD written = ::GetEnvironmentVariableW(name, value.data(), size);
    if (written == 0 || written >= size) return {};
    value.resize(written);
    return narrow(value);
}

}  // namespace qb::platform::win32
