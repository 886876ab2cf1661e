/*
 * Reads files up to a limit, and writes or moves them so that the final name never shows
 * half-written data. The writers fill and flush a temporary file in the target's folder, then give
 * it the final name with a single move. Whether that move may replace an existing file separates
 * the replacing functions from those that return false for a taken name. A temporary left by an
 * interrupted run can be recognised later by its name.
 */
#include "platform/files.h"

#include "platform/secure_random.h"
#include "platform/win32/win32_support.h"

#include <algorithm>
#include <climits>

namespace qb::platform {

namespace {

// Reads the last error itself, so a caller that makes other Windows calls after the failure must
// first put the code back with SetLastError.
[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw PlatformError(what + " " + path + " (" + std::to_string(::GetLastError()) + ").");
}

[[noreturn]] void refuse(const std::string& path, const char* why) {
    throw PlatformError("Could not read " + path + ": " + why + ".");
}

struct FileHandle {
    HANDLE handle;
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
};

// A missing folder on the way counts the same as a missing file.
bool isMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Reads up to limit bytes of a regular file; a folder, a device or a pipe is refused, never waited on.
std::optional<Bytes> readRegular(const std::string& path, std::size_t limit, bool refuseLonger) {
    // Without FILE_FLAG_BACKUP_SEMANTICS Windows does not open a folder, so a folder ends in the
    // open failure below.
    FileHandle file{::CreateFileW(win32::widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) {
        if (isMissing(::GetLastError())) return std::nullopt;
        fail("Could not open", path);
    }
    if (::GetFileType(file.handle) != FILE_TYPE_DISK) refuse(path, "not a regular file");
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.handle, &size)) fail("Could not read", path);
    // Checked before the buffer is allocated. With a limit of 100, a file of 101 bytes is refused
    // here, while readFileStart passes false and gets its first 100 bytes.
    if (refuseLonger && static_cast<std::uint64_t>(size.QuadPart) > limit) refuse(path, "longer than any valid file");
    Bytes data(std::min<std::uint64_t>(static_cast<std::uint64_t>(size.QuadPart), limit));
    std::size_t done = 0;
    while (done < data.size()) {
        DWORD step = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, ULONG_MAX));
        DWORD read = 0;
        if (!::ReadFile(file.handle, data.data() + done, step, &read, nullptr)) fail("Could not read", path);
        // The file became shorter after its size was taken; the resize below keeps just the bytes
        // that were read.
        if (read == 0) break;
        done += read;
    }
    data.resize(done);
    return data;
}

// A new temporary file of its own beside path, holding data on disk; its name is returned.
std::string writeTemporary(const std::string& path, const Bytes& data) {
    // Six bytes become twelve hexadecimal digits, high half first: 0xA3 gives "a3". Should the
    // name exist already, creation fails and no other name is tried.
    const Bytes random = secureRandomBytes(6);
    std::string temporary = path + ".tmp.";
    for (std::uint8_t byte : random) {
        temporary += "0123456789abcdef"[byte >> 4];
        temporary += "0123456789abcdef"[byte & 15];
    }
    const std::wstring wide = win32::widen(temporary);
    {
        // CREATE_NEW: never written through a file or link already at that name.
        FileHandle file{
            ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)};
        if (file.handle == INVALID_HANDLE_VALUE) fail("Could not create", temporary);
        try {
            const std::uint8_t* next = data.data();
            std::size_t left = data.size();
            // Empty data skips the loop and still leaves a flushed, empty file.
            while (left > 0) {
                DWORD step = static_cast<DWORD>(std::min<std::size_t>(left, ULONG_MAX));
                DWORD written = 0;
                // A write that reports success but takes no bytes counts as a failure, or the loop
                // would never end.
                if (!::WriteFile(file.handle, next, step, &written, nullptr) || written == 0)
                    fail("Could not write", temporary);
                next += written;
                left -= written;
            }
            // The data must be on disk before the caller's move makes the final name point to it.
            if (!::FlushFileBuffers(file.handle)) fail("Could not flush", temporary);
        } catch (...) {
            ::CloseHandle(file.handle);
            // The file was opened without sharing, so it had to be closed before it could be
            // deleted. This mark keeps the destructor from closing the handle a second time.
            file.handle = INVALID_HANDLE_VALUE;
            ::DeleteFileW(wide.c_str());
            // The message already holds the error code, so the cleanup calls cannot change what is
            // reported.
            throw;
        }
    }
    // The inner block has closed the handle by now, which the caller's move needs.
    return temporary;
}

void flush(const std::string& path) {
    // FlushFileBuffers needs write access, although nothing is written here. Sharing is refused,
    // so the open fails while another handle to the file is in use.
    FileHandle file{::CreateFileW(win32::widen(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) fail("Could not open", path);
    if (!::FlushFileBuffers(file.handle)) fail("Could not flush", path);
}

}  // namespace

std::optional<Bytes> readSmallFile(const std::string& path, std::size_t maxBytes) {
    return readRegular(path, maxBytes, true);
}

std::optional<Bytes> readFileStart(const std::string& path, std::size_t count) {
    return readRegular(path, count, false);
}

void moveFileDurably(const std::string& from, const std::string& target) {
    flush(from);
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy.
    // MOVEFILE_WRITE_THROUGH returns only once the move is on disk.
    if (!::MoveFileExW(win32::widen(from).c_str(), win32::widen(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        fail("Could not replace", target);
}

// The temporary folder is the user's own on this system.
bool ownedByThisUser(const std::string&) { return true; }

bool publishFileDurably(const std::string& from, const std::string& target) {
    flush(from);
    // Without MOVEFILE_REPLACE_EXISTING the move refuses a name that is already taken.
    if (::MoveFileExW(win32::widen(from).c_str(), win32::widen(target).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = ::GetLastError();
    // The source file stays where it was when the target name is taken.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
    fail("Could not create", target);
}

void writeFileAtomically(const std::string& path, const Bytes& data) {
    const std::string temporary = writeTemporary(path, data);
    if (!::MoveFileExW(win32::widen(temporary).c_str(), win32::widen(path).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Saved because deleting the temporary file may overwrite the last error.
        const DWORD error = ::GetLastError();
        ::DeleteFileW(win32::widen(temporary).c_str());
        ::SetLastError(error);
        fail("Could not replace", path);
    }
}

bool writeFileExclusively(const std::string& path, const Bytes& data) {
    const std::string temporary = writeTemporary(path, data);
    // Without MOVEFILE_REPLACE_EXISTING the move refuses a name that is already taken.
    if (::MoveFileExW(win32::widen(temporary).c_str(), win32::widen(path).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = ::GetLastError();
    ::DeleteFileW(win32::widen(temporary).c_str());
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
    ::SetLastError(error);
    fail("Could not create", path);
}

void removeStaleTemporaries(const std::string& path) {
    const std::wstring wide = win32::widen(path);
    const std::wstring::size_type slash = wide.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : wide.substr(0, slash + 1);
    const std::wstring stale = wide.substr(slash == std::wstring::npos ? 0 : slash + 1) + L".tmp";
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((folder + stale + L"*").c_str(), &found);
    // No match, or a folder that cannot be searched, means nothing to remove and is not an error.
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        // In a do-while loop, continue goes to the condition, so the search still moves on to the
        // next entry.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // The wildcard matches too much: a.bin.tmpx is found too, but only a.bin.tmp itself and
        // names that go on with a dot are deleted.
        if (name != stale && name.rfind(stale + L".", 0) != 0) continue;
        // DeleteFileW removes a link itself, never what it points at.
        ::DeleteFileW((folder + name).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

}  // namespace qb::platform
