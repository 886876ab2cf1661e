#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qb::platform {

using Bytes = std::vector<std::uint8_t>;

// A failure of an operating-system service, carrying its message.
class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace qb::platform
