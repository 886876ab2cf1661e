#pragma once

#include "store/errors.h"

#include <cstdint>

namespace qb {

// Registration matched an existing file of the practice. Not a user error: the registration dialog names
// the file itself and offers to register a separate one.
class Duplicate : public Error {
public:
    explicit Duplicate(std::int64_t file)
        : Error(QStringLiteral("The registration matches patient file %1.").arg(file)), _file(file) {}
    std::int64_t file() const noexcept { return _file; }

private:
    std::int64_t _file;
};

}  // namespace qb
