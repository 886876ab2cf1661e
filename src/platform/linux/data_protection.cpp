/*
 * Seals bytes with AES-256-GCM under a random master key that lives in a file of the user's
 * configuration folder. Both public functions fetch the key through masterKey, which locks the
 * folder, clears leftovers and reads the file; protectData may create a missing key, unprotectData
 * may not. A key that cannot be had yields nothing, while a failing cipher call throws. The two
 * functions must feed OpenSSL the same version byte and entropy in the same order, or the tag will
 * not match.
 */
#include "platform/data_protection.h"

#include "platform/linux/posix.h"
#include "platform/secure_random.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace qb::platform {

namespace {

// Blob layout: version, nonce, ciphertext, tag. The version and the entropy are authenticated.
constexpr std::uint8_t kBlobVersion = 1;
// With the version byte and the tag this adds 29 bytes: 100 bytes of data become a blob of 129.
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr std::size_t kMasterKeySize = 32;
constexpr const char* kMasterKeyName = "master.key";
constexpr const char* kLockName = "master.lock";

using MasterKey = std::array<std::uint8_t, kMasterKeySize>;

// Wipes the master key from memory when it goes out of scope.
struct KeyGuard {
    MasterKey key{};
    ~KeyGuard() { OPENSSL_cleanse(key.data(), key.size()); }
};

// The per-user folder of the master key: it stands for the OS user, never inside the data folder.
std::filesystem::path protectionFolder() {
    using posix::environment;
    // The override is used as it stands, while the other two get a subfolder of their own.
    if (auto dir = environment("QUILLBROOK_PROTECTION_DIR"); !dir.empty()) return dir;
    if (auto xdg = environment("XDG_CONFIG_HOME"); !xdg.empty())
        return std::filesystem::path(xdg) / "quillbrook-protection";
    if (auto home = environment("HOME"); !home.empty())
        return std::filesystem::path(home) / ".config" / "quillbrook-protection";
    // An empty path makes masterKey return false.
    return {};
}

// One read may deliver less than asked, for example 20 of 32 bytes, so the loop goes on with the
// rest. An end of file before size bytes counts as failure.
bool readAll(int fd, std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Only Missing lets masterKey create a key. An Unusable file is left alone, because blobs sealed
// under its key could not be opened with a new one.
enum class KeyState { Loaded, Missing, Unusable };

KeyState readMasterKey(const std::filesystem::path& file, MasterKey& key) {
    // Non-blocking, so a pipe or a device at the name is refused rather than waited on.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? KeyState::Missing : KeyState::Unusable;
    struct stat info {};
    // Checked on the open descriptor, so the type and size belong to the very file that is read. A
    // file of any length but 32 bytes is refused.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == kMasterKeySize &&
              readAll(fd, key.data(), key.size());
    ::close(fd);
    return ok ? KeyState::Loaded : KeyState::Unusable;
}

// Makes the new name in the folder survive a power loss. Best effort: the key is already in place,
// so a failure is ignored.
void syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Publishes a fresh key under its final name with link(), which never replaces a key that another
// process made first; whichever key won is then read back.
bool createMasterKey(const std::filesystem::path& folder) {
    // Drawn before the temporary file exists, so a failing generator leaves no file behind.
    Bytes fresh = secureRandomBytes(kMasterKeySize);
    // In the same folder because link() cannot cross file systems. mkstemp replaces the X's and
    // creates the file for this user only.
    std::string temporary = (folder / "master.key.XXXXXX").string();
    int fd = ::mkstemp(temporary.data());
    // Flushed before it is linked, so the final name never stands for a key whose bytes had not
    // reached the disk.
    bool written = fd >= 0 && posix::writeAll(fd, fresh.data(), fresh.size()) && ::fsync(fd) == 0;
    OPENSSL_cleanse(fresh.data(), fresh.size());
    if (fd < 0) return false;
    // close comes first in the expression so that it also runs when writing failed.
    written = ::close(fd) == 0 && written;
    bool published = written && (::link(temporary.c_str(), (folder / kMasterKeyName).c_str()) == 0 || errno == EEXIST);
    ::unlink(temporary.c_str());
    if (published) syncFolder(folder);
    return published;
}

// Temporary files of a creation that was cut short, removed while the folder's lock is held.
void removeStaleTemporaries(const std::filesystem::path& folder) {
    // The trailing dot matters: "master.key.Ab12Cd" matches, but the key file itself and the lock
    // file do not.
    const std::string prefix = std::string(kMasterKeyName) + ".";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind(prefix, 0) == 0 &&
            !std::filesystem::is_directory(entry.symlink_status(error)))
            std::filesystem::remove(entry.path(), error);
}

// An exclusive lock on the folder for as long as it lives, so no process removes another's temporary file.
struct FolderLock {
    // Waits until another holder lets go, and starts again when a signal interrupts the wait. On
    // failure fd is -1, which masterKey checks.
    explicit FolderLock(const std::filesystem::path& folder)
        : fd(::open((folder / kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600)) {
        if (fd < 0) return;
        int rc;
        do rc = ::flock(fd, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~FolderLock() {
        // Closing the descriptor releases the lock. The lock file stays, so that later processes
        // lock the same file.
        if (fd >= 0) ::close(fd);
    }
    int fd;
};

// Returns true only when key holds a complete key read from the file. The lock object lives until
// the return, so cleaning, reading and creating happen under one lock.
bool masterKey(bool createWhenMissing, MasterKey& key) {
    std::filesystem::path folder = protectionFolder();
    if (folder.empty()) return false;
    std::error_code error;
    if (createWhenMissing) {
        if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
        // Parent folders get default permissions, the folder itself is made for this user only. An
        // existing name is accepted here and must then pass the directory check below.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    if (!std::filesystem::is_directory(folder, error)) return false;
    FolderLock lock(folder);
    // Without the lock the temporary files are left alone, since one may belong to a process
    // creating a key right now. Reading and creating still go on, as link() settles a race.
    if (lock.fd >= 0) removeStaleTemporaries(folder);
    std::filesystem::path file = folder / kMasterKeyName;
    KeyState state = readMasterKey(file, key);
    // Read back from the file rather than taken from memory, because another process's key may
    // have won.
    if (state == KeyState::Missing && createWhenMissing && createMasterKey(folder)) state = readMasterKey(file, key);
    return state == KeyState::Loaded;
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

CipherContext newContext() {
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) throw PlatformError("AES-256-GCM is unavailable.");
    return context;
}

// OpenSSL takes lengths as int, so larger sizes would be cut. Leaving room for the tag puts the
// limit at 2147483647 - 16 = 2147483631 bytes.
int checkedLength(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX) - kTagSize) throw PlatformError("The data is too large to protect.");
    return static_cast<int>(size);
}

}  // namespace

std::optional<Bytes> protectData(const Bytes& data, const Bytes& entropy) {
    int dataLength = checkedLength(data.size());
    int entropyLength = checkedLength(entropy.size());
    // Declared before the key is loaded, so its destructor wipes the key on each way out,
    // exceptions included.
    KeyGuard guard;
    if (!masterKey(true, guard.key)) return std::nullopt;

    Bytes blob(1 + kNonceSize + data.size() + kTagSize);
    blob[0] = kBlobVersion;
    // Fresh for each blob: GCM loses its protection when a nonce repeats under one key. It is not
    // secret and travels in the blob.
    Bytes nonce = secureRandomBytes(kNonceSize);
    std::copy(nonce.begin(), nonce.end(), blob.begin() + 1);

    CipherContext context = newContext();
    int length = 0;
    std::uint8_t* out = blob.data() + 1 + kNonceSize;
    // The order is fixed: cipher, nonce length, then key and nonce. The updates without an output
    // buffer add authenticated data and must precede the plaintext. The tag exists only after the
    // final call and goes right behind the ciphertext.
    bool ok = EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(context.get(), nullptr, nullptr, guard.key.data(), nonce.data()) == 1 &&
              EVP_EncryptUpdate(context.get(), nullptr, &length, blob.data(), 1) == 1 &&
              EVP_EncryptUpdate(context.get(), nullptr, &length, entropy.data(), entropyLength) == 1 &&
              EVP_EncryptUpdate(context.get(), out, &length, data.data(), dataLength) == 1 &&
              EVP_EncryptFinal_ex(context.get(), out + length, &length) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + data.size()) == 1;
    if (!ok) throw PlatformError("AES-256-GCM encryption failed.");
    return blob;
}

std::optional<Bytes> unprotectData(const Bytes& blob, const Bytes& entropy) {
    // 29 bytes is the blob of empty data. The size test comes first, so blob[0] exists when it is
    // read and the subtraction below cannot wrap.
    if (blob.size() < 1 + kNonceSize + kTagSize || blob[0] != kBlobVersion) return std::nullopt;
    int entropyLength = checkedLength(entropy.size());
    std::size_t cipherSize = blob.size() - 1 - kNonceSize - kTagSize;
    int cipherLength = checkedLength(cipherSize);
    KeyGuard guard;
    // Never creates a key here, since a new one could not open an existing blob.
    if (!masterKey(false, guard.key)) return std::nullopt;

    const std::uint8_t* nonce = blob.data() + 1;
    const std::uint8_t* cipher = nonce + kNonceSize;
    // Copied because the OpenSSL call takes a non-const pointer and the blob is const.
    Bytes tag(cipher + cipherSize, cipher + cipherSize + kTagSize);
    Bytes plain(cipherSize);

    CipherContext context = newContext();
    int length = 0;
    bool ready = EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                 EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
                 EVP_DecryptInit_ex(context.get(), nullptr, nullptr, guard.key.data(), nonce) == 1 &&
                 EVP_DecryptUpdate(context.get(), nullptr, &length, blob.data(), 1) == 1 &&
                 EVP_DecryptUpdate(context.get(), nullptr, &length, entropy.data(), entropyLength) == 1 &&
                 EVP_DecryptUpdate(context.get(), plain.data(), &length, cipher, cipherLength) == 1 &&
                 EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1;
    if (!ready) throw PlatformError("AES-256-GCM decryption failed.");
    // A tag that does not match means another key, other entropy or an altered blob.
    if (EVP_DecryptFinal_ex(context.get(), plain.data() + length, &length) != 1) {
        // Decryption fills plain before the tag is checked, so the unverified bytes are wiped and
        // not returned.
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

}  // namespace qb::platform
