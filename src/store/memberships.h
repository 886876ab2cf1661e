#pragma once

#include "store/database.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace qb {

// The one rule for which membership covers a patient on a day (YYYY-MM-DD): valid on that day, the latest start,
// and of two starting on the same day the later recorded. Its id, or none; no permission is checked.
std::optional<std::int64_t> coveringMembership(Database& db, std::int64_t practice, std::int64_t file,
                                               const QString& day);

}  // namespace qb
