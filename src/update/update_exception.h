#pragma once

#include "store/errors.h"

namespace qb {

// The failure of one step of checking, downloading or installing an update, carrying one finished sentence.
// A kind of its own: catching update failures never catches user errors, and the reverse.
class UpdateException : public Error {
public:
    using Error::Error;
};

}  // namespace qb
