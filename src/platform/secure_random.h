#pragma once

#include "platform/bytes.h"

#include <cstddef>

namespace qb::platform {

// Bytes from the operating system's cryptographically secure generator; throws PlatformError on failure.
Bytes secureRandomBytes(std::size_t count);

}  // namespace qb::platform
