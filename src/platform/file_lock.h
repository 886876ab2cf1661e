#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qb::platform {

// An exclusive lock on a file, held for as long as the object lives. The system itself releases it when the
// process ends, however it ends, so a lock file that no living process holds is simply taken over.
class FileLock {
public:
    // Opens the file at path (creating it, for this user only, when missing) and takes its lock without waiting:
    // nothing when another process holds it. Never blocks: anything but a regular file (a folder, a link, a pipe,
    // a device) is refused with PlatformError.
    static std::optional<FileLock> tryTake(const std::string& path);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Replaces the file's text, which tells a person who holds the lock; the lock never depends on it.
    void describe(const std::string& text);

private:
    explicit FileLock(std::intptr_t handle) : _handle(handle) {}
    void _release();

    std::intptr_t _handle;
};

}  // namespace qb::platform
