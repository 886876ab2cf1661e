/*
 * Holds the small rules that the claim operations share: which states allow a correction or a
 * reversal, how typed text is folded or turned into a number, and whether a code is in force on a
 * day.
 */
#include "claims/claim_rules.h"
#include "claims/claims_store.h"

namespace qb {

bool correctableClaim(const QString& state) {
    return state == claim_state::rejected || state == claim_state::partiallyApproved;
}

bool reversibleClaim(const QString& state) {
    return state == claim_state::accepted || state == claim_state::partiallyApproved;
}

QString foldedAZ(const QString& text) {
    QString folded = text;
    for (QChar& c : folded)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
    return folded;
}

// Empty text, a decimal point and a number beyond 64 bits all fail the conversion, so they raise
// the same error.
std::int64_t wholeNumber(const QString& text) {
    bool ok = false;
    const std::int64_t number = text.trimmed().toLongLong(&ok, 10);
    if (!ok) throw UserError(QStringLiteral("Enter a whole number."));
    return number;
}

CatalogueLookup::CatalogueLookup(Database& db)
    : _lookup(db.prepare(QStringLiteral("SELECT 1 FROM editions e WHERE EXISTS(SELECT 1 FROM codes c WHERE "
                                        "c.version=e.version AND c.system=?1 AND c.code=?2 AND c.valid_from<=?3 AND "
                                        "(c.valid_to IS NULL OR c.valid_to>=?3)) LIMIT 1"))) {}

// Both ends of a code's period count. The comparison is exact, so callers trim the system and code
// first, as validateClaim does.
bool CatalogueLookup::valid(const QString& system, const QString& code, const QString& day) {
    return !_lookup.bind({system, code, day}).all().empty();
}

}  // namespace qb
