#include "platform/key_derivation.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <climits>

namespace qb::platform {

namespace {

// The status the Windows provider gives for arguments it refuses, so both platforms report alike.
constexpr std::int32_t kStatusInvalidParameter = static_cast<std::int32_t>(0xC000000DU);
constexpr int kOutputSize = 32;

[[noreturn]] void fail(const char* prefix, std::int32_t status) {
    throw PlatformError(std::string(prefix) + " (" + std::to_string(status) + ").");
}

std::int32_t openSslStatus() { return static_cast<std::int32_t>(ERR_get_error() & 0x7fffffffUL); }

}  // namespace

Bytes pbkdf2HmacSha256(const std::string& passwordUtf8, const Bytes& salt, std::uint64_t iterations) {
    const EVP_MD* digest = EVP_sha256();
    if (!digest) fail("CNG SHA-256 HMAC unavailable", openSslStatus());
    // The library counts iterations and lengths in int.
    if (iterations == 0 || iterations > static_cast<std::uint64_t>(INT_MAX) ||
        passwordUtf8.size() > static_cast<std::size_t>(INT_MAX) || salt.size() > static_cast<std::size_t>(INT_MAX))
        fail("PBKDF2 derivation failed", kStatusInvalidParameter);

    // Empty inputs still pass a valid pointer.
    static const unsigned char empty = 0;
    const char* password = passwordUtf8.empty() ? reinterpret_cast<const char*>(&empty) : passwordUtf8.data();
    const unsigned char* saltBytes = salt.empty() ? &empty : salt.data();

    Bytes output(kOutputSize);
    if (PKCS5_PBKDF2_HMAC(password, static_cast<int>(passwordUtf8.size()), saltBytes, static_cast<int>(salt.size()),
                          static_cast<int>(iterations), digest, kOutputSize, output.data()) != 1)
        fail("PBKDF2 derivation failed", openSslStatus());
    return output;
}

}  // namespace qb::platform
