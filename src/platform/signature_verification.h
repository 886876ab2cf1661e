#pragma once

#include "platform/bytes.h"

namespace qb::platform {

// True only when signature (r then s, 32 bytes each, big-endian) is a valid ECDSA P-256 signature of the
// 32-byte SHA-256 digest under publicKey (the point's X then Y, 32 bytes each). Never throws: wrong lengths,
// a key that is no point of the curve and a refusing crypto provider all answer false.
bool verifyP256Signature(const Bytes& publicKey, const Bytes& digest, const Bytes& signature) noexcept;

}  // namespace qb::platform
