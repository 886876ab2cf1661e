#pragma once

#include "platform/bytes.h"

#include <optional>

namespace qb::platform {

// Protects bytes for the current OS user; only that user, with the same entropy, can unprotect them.
// Returns nothing when the protection service refuses; throws PlatformError when the service cannot be used.
std::optional<Bytes> protectData(const Bytes& data, const Bytes& entropy);

// Returns nothing when the blob was made for another user, with other entropy, or was altered or cut short;
// throws PlatformError when the service cannot be used.
std::optional<Bytes> unprotectData(const Bytes& blob, const Bytes& entropy);

}  // namespace qb::platform
