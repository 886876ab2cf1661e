#pragma once

#include "platform/bytes.h"

#include <cstdint>
#include <string>

namespace qb::platform {

// PBKDF2-HMAC-SHA-256 of the password bytes, 32 bytes long. Throws PlatformError with
// "CNG SHA-256 HMAC unavailable (<status>)." or "PBKDF2 derivation failed (<status>).".
Bytes pbkdf2HmacSha256(const std::string& passwordUtf8, const Bytes& salt, std::uint64_t iterations);

}  // namespace qb::platform
