#include "platform/files.h"

#include "platform/win32/win32_support.h"

#include <climits>

namespace qb::platform {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw PlatformError(what + " " + path + " (" + std::to_string(::GetLastError()) + ").");
}

struct FileHandle {
    HANDLE handle;
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
};

void writeAndFlush(const std::string& path, const Bytes& data) {
    FileHandle file{::CreateFileW(win32::widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) fail("Could not create", path);
    const std::uint8_t* next = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        DWORD step = static_cast<DWORD>(std::min<std::size_t>(left, ULONG_MAX));
        DWORD written = 0;
        if (!::WriteFile(file.handle, next, step, &written, nullptr) || written == 0) fail("Could not write", path);
        next += written;
        left -= written;
    }
    if (!::FlushFileBuffers(file.handle)) fail("Could not flush", path);
}

void flush(const std::string& path) {
    FileHandle file{::CreateFileW(win32::widen(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) fail("Could not open", path);
    if (!::FlushFileBuffers(file.handle)) fail("Could not flush", path);
}

}  // namespace

void moveFileDurably(const std::string& from, const std::string& target) {
    flush(from);
    if (!::MoveFileExW(win32::widen(from).c_str(), win32::widen(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        fail("Could not replace", target);
}

void writeFileAtomically(const std::string& path, const Bytes& data) {
    const std::string temporary = path + ".tmp";
    const std::wstring wideTemporary = win32::widen(temporary);
    DWORD attributes = ::GetFileAttributesW(wideTemporary.c_str());
    // A temporary name taken by a folder is never removed.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::SetLastError(ERROR_ALREADY_EXISTS);
        fail("Could not create", temporary);
    }
    try {
        writeAndFlush(temporary, data);
        moveFileDurably(temporary, path);
    } catch (...) {
        ::DeleteFileW(wideTemporary.c_str());
        throw;
    }
}

}  // namespace qb::platform
