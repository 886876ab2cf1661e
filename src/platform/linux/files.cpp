#include "platform/files.h"

#include "platform/linux/posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace qb::platform {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    throw PlatformError(what + " " + path + ": " + std::strerror(error) + ".");
}

[[noreturn]] void refuse(const std::string& path, const char* why) {
    throw PlatformError("Could not read " + path + ": " + why + ".");
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

std::string folderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

void syncFile(const std::string& path) {
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) fail("Could not open", path, errno);
    if (::fsync(file.fd) != 0) fail("Could not flush", path, errno);
}

// Makes the rename itself survive a power cut; the file is already in place, so a failure here changes nothing.
void syncFolder(const std::string& path) {
    Descriptor folder{::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd >= 0) ::fsync(folder.fd);
}

// Reads up to limit bytes of a regular file. Opened without blocking, so a pipe or a device is refused, not waited on.
std::optional<Bytes> readRegular(const std::string& path, std::size_t limit, bool refuseLonger) {
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        fail("Could not open", path, errno);
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) fail("Could not read", path, errno);
    if (!S_ISREG(info.st_mode)) refuse(path, "not a regular file");
    if (refuseLonger && static_cast<std::uint64_t>(info.st_size) > limit) refuse(path, "longer than any valid file");
    // Room for the size found and a byte more, grown while the file gives more, up to the limit and a byte.
    const std::size_t most = limit + (refuseLonger ? 1 : 0);
    Bytes data(std::min<std::size_t>(static_cast<std::size_t>(info.st_size) + 1, most));
    std::size_t done = 0;
    for (;;) {
        if (done == data.size()) {
            if (data.size() == most) break;
            data.resize(std::min(most, 2 * data.size()));
        }
        const ssize_t n = ::read(file.fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("Could not read", path, errno);
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (refuseLonger && done > limit) refuse(path, "longer than any valid file");
    data.resize(done);
    return data;
}

// A new temporary file of its own beside path, holding data on disk; its name is returned.
std::string writeTemporary(const std::string& path, const Bytes& data) {
    // mkostemp makes the file new (never through a planted file or link) with mode 0600 whatever the umask.
    std::string temporary = path + ".tmp.XXXXXX";
    Descriptor file{::mkostemp(temporary.data(), O_CLOEXEC)};
    if (file.fd < 0) fail("Could not create", path + ".tmp", errno);
    int error = 0;
    if (!posix::writeAll(file.fd, data.data(), data.size()))
        error = errno;
    else if (::fsync(file.fd) != 0)
        error = errno;
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        fail("Could not write", temporary, error);
    }
    return temporary;
}

}  // namespace

std::optional<Bytes> readSmallFile(const std::string& path, std::size_t maxBytes) {
    return readRegular(path, maxBytes, true);
}

std::optional<Bytes> readFileStart(const std::string& path, std::size_t count) {
    return readRegular(path, count, false);
}

void moveFileDurably(const std::string& from, const std::string& target) {
    syncFile(from);
    if (std::rename(from.c_str(), target.c_str()) != 0) fail("Could not replace", target, errno);
    syncFolder(target);
}

bool ownedByThisUser(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && info.st_uid == ::geteuid();
}

bool publishFileDurably(const std::string& from, const std::string& target) {
    syncFile(from);
    // link() gives the file its new name only when the name is free; the old name goes only after that.
    if (::link(from.c_str(), target.c_str()) != 0) {
        if (errno == EEXIST) return false;
        fail("Could not create", target, errno);
    }
    if (::unlink(from.c_str()) != 0) fail("Could not remove", from, errno);
    syncFolder(target);
    return true;
}

void writeFileAtomically(const std::string& path, const Bytes& data) {
    const std::string temporary = writeTemporary(path, data);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail("Could not replace", path, error);
    }
    syncFolder(path);
}

bool writeFileExclusively(const std::string& path, const Bytes& data) {
    const std::string temporary = writeTemporary(path, data);
    // link() publishes the complete file under its name only when nothing has that name yet.
    const bool published = ::link(temporary.c_str(), path.c_str()) == 0;
    const int error = errno;
    ::unlink(temporary.c_str());
    if (!published && error != EEXIST) fail("Could not create", path, error);
    if (published) syncFolder(path);
    return published;
}

void removeStaleTemporaries(const std::string& path) {
    const std::filesystem::path target(path);
    const std::string stale = target.filename().string() + ".tmp";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folderOf(path), error)) {
        const std::string name = entry.path().filename().string();
        if (name != stale && name.rfind(stale + ".", 0) != 0) continue;
        // symlink_status, so a link is removed itself and a folder is kept.
        if (std::filesystem::is_directory(entry.symlink_status(error))) continue;
        std::filesystem::remove(entry.path(), error);
    }
}

}  // namespace qb::platform
