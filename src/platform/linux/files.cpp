#include "platform/files.h"

#include "platform/linux/posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace qb::platform {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    throw PlatformError(what + " " + path + ": " + std::strerror(error) + ".");
}

void syncFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("Could not open", path, errno);
    int rc = ::fsync(fd);
    int error = errno;
    ::close(fd);
    if (rc != 0) fail("Could not flush", path, error);
}

// Makes the rename itself survive a power cut; the file is already in place, so a failure here changes nothing.
void syncParentFolder(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void writeAndSync(const std::string& path, const Bytes& data) {
    // Never through a link, even one made after the caller looked at the name.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) fail("Could not create", path, errno);
    if (!posix::writeAll(fd, data.data(), data.size())) {
        int error = errno;
        ::close(fd);
        fail("Could not write", path, error);
    }
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        fail("Could not flush", path, error);
    }
    if (::close(fd) != 0) fail("Could not write", path, errno);
}

}  // namespace

void moveFileDurably(const std::string& from, const std::string& target) {
    syncFile(from);
    if (std::rename(from.c_str(), target.c_str()) != 0) fail("Could not replace", target, errno);
    syncParentFolder(target);
}

void writeFileAtomically(const std::string& path, const Bytes& data) {
    const std::string temporary = path + ".tmp";
    bool ours = false;
    try {
        // A temporary name taken by something other than a file is never removed.
        std::error_code error;
        auto status = std::filesystem::symlink_status(temporary, error);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
            fail("Could not create", temporary, EEXIST);
        ours = true;
        writeAndSync(temporary, data);
        moveFileDurably(temporary, path);
    } catch (...) {
        if (ours) ::unlink(temporary.c_str());
        throw;
    }
}

}  // namespace qb::platform
