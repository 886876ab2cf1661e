/*
 * Fills a buffer of the requested size from OpenSSL's generator, in steps because RAND_bytes takes
 * its length as an int; a count of zero gives an empty result.
 */
#include "platform/secure_random.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>

namespace qb::platform {

Bytes secureRandomBytes(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t done = 0; done < count;) {
        int step = static_cast<int>(std::min<std::size_t>(count - done, INT_MAX));
        if (RAND_bytes(bytes.data() + done, step) != 1) throw PlatformError("The secure random generator failed.");
        done += static_cast<std::size_t>(step);
    }
    return bytes;
}

}  // namespace qb::platform
