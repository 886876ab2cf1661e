/*
 * Takes an exclusive flock on a regular file and keeps it while a FileLock object owns the
 * descriptor. tryTake gives the descriptor to an object before it checks or locks anything, so
 * every exit after the open closes it. A move leaves -1 behind, the value that _release skips.
 */
#include "platform/file_lock.h"

#include "platform/bytes.h"
#include "platform/linux/posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qb::platform {

namespace {

[[noreturn]] void fail(const char* what, const std::string& path, int error) {
    throw PlatformError(std::string(what) + " " + path + ": " + std::strerror(error) + ".");
}

}  // namespace

std::optional<FileLock> FileLock::tryTake(const std::string& path) {
    // Non-blocking and without following a link, so a pipe, a device or a link at the name is never waited on.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) fail("Could not open the lock file", path, errno);
    FileLock lock(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) fail("Could not read the lock file", path, errno);
    if (!S_ISREG(info.st_mode)) throw PlatformError("The lock file " + path + " is not a regular file.");
    int rc;
    // A signal can interrupt the call before it has an answer, so EINTR asks again.
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) return lock;
    // Empty means that the lock is held elsewhere; other failures throw.
    if (errno == EWOULDBLOCK) return std::nullopt;
    fail("Could not lock", path, errno);
}

FileLock::FileLock(FileLock&& other) noexcept : _handle(other._handle) { other._handle = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        _release();
        _handle = other._handle;
        other._handle = -1;
    }
    return *this;
}

FileLock::~FileLock() { _release(); }

void FileLock::_release() {
    if (_handle >= 0) ::close(static_cast<int>(_handle));
    _handle = -1;
}

void FileLock::describe(const std::string& text) {
    const int fd = static_cast<int>(_handle);
    // Truncating does not move the file offset, so the seek is needed too: after a 10-byte text,
    // the next one would otherwise start at offset 10 behind ten zero bytes.
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0 ||
        !posix::writeAll(fd, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
        throw PlatformError(std::string("Could not describe a lock: ") + std::strerror(errno) + ".");
}

}  // namespace qb::platform
