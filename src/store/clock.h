#pragma once

#include <QString>
#include <cstdint>

namespace qb {

// Microseconds since the Unix epoch, from the system clock.
std::int64_t microsSinceEpoch();

// ISO-8601 UTC text: milliseconds, three more digits only when the microseconds are not zero, and "Z".
QString utcInstant(std::int64_t microsSinceEpoch);

// Now, as the instant text every _at column and audit time holds.
QString utcNow();

// Today's local calendar date as YYYY-MM-DD.
QString localToday();

}  // namespace qb
