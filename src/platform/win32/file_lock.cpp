/*
 * Takes an exclusive LockFileEx lock on a regular disk file and keeps it while a FileLock object
 * owns the handle. tryTake gives the handle to an object right after opening, so each later return
 * or throw closes it unless the lock was won. INVALID_HANDLE_VALUE marks an object that owns
 * nothing, as after a move.
 */
#include "platform/file_lock.h"

#include "platform/win32/win32_support.h"

namespace qb::platform {

namespace {

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

std::optional<FileLock> FileLock::tryTake(const std::string& path) {
    // Others may open the file to try the lock; a link is opened itself, never followed.
    HANDLE file =
        ::CreateFileW(win32::widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw PlatformError("Could not open the lock file " + path + " (" + std::to_string(::GetLastError()) + ").");
    FileLock lock(reinterpret_cast<std::intptr_t>(file));
    BY_HANDLE_FILE_INFORMATION info{};
    // The type is checked first, since only a disk file has attributes worth asking for.
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        throw PlatformError("The lock file " + path + " is not a regular file.");
    // The zeroed structure starts the range at offset 0, and the two MAXDWORD halves give it the
    // greatest length, so it also covers bytes added later.
    OVERLAPPED whole{};
    if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole))
        return lock;
    // Only a lock held through another handle answers empty; other errors throw.
    if (::GetLastError() == ERROR_LOCK_VIOLATION) return std::nullopt;
    throw PlatformError("Could not lock " + path + " (" + std::to_string(::GetLastError()) + ").");
}

FileLock::FileLock(FileLock&& other) noexcept : _handle(other._handle) {
    other._handle = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        // An object that already holds a lock gives it up before taking over the other one.
        _release();
        _handle = other._handle;
        other._handle = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
    }
    return *this;
}

FileLock::~FileLock() { _release(); }

void FileLock::_release() {
    if (handleOf(_handle) != INVALID_HANDLE_VALUE) ::CloseHandle(handleOf(_handle));
    _handle = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
}

void FileLock::describe(const std::string& text) {
    // The lock covers the whole file, so the text is written through the handle that holds it.
    HANDLE file = handleOf(_handle);
    LARGE_INTEGER start{};
    DWORD written = 0;
    // SetEndOfFile cuts the file at the current position, so the pointer must return to the start
    // first. The last comparison also refuses a text too long for a DWORD: 4294967297 bytes would
    // be cast to 1, and 1 written byte does not match.
    if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(file) ||
        !::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) || written != text.size())
        throw PlatformError("Could not describe a lock (" + std::to_string(::GetLastError()) + ").");
}

}  // namespace qb::platform
