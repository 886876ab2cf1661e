/*
 * Finds the covering membership with one query: both end dates count as covered, a null valid_to
 * has no end, and no match gives no id.
 */
#include "store/memberships.h"

namespace qb {

std::optional<std::int64_t> coveringMembership(Database& db, std::int64_t practice, std::int64_t file,
                                               const QString& day) {
    return db
        .scalar(QStringLiteral("SELECT id FROM memberships WHERE practice=?1 AND file=?2 AND valid_from<=?3 "
                               "AND (valid_to IS NULL OR valid_to>=?3) ORDER BY valid_from DESC,id DESC LIMIT 1"),
                {practice, file, day})
        .optInteger();
}

}  // namespace qb
