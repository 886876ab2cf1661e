#include "claims/claim_rules.h"

namespace qb {

QString foldedAZ(const QString& text) {
    QString folded = text;
    for (QChar& c : folded)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
    return folded;
}

std::int64_t wholeNumber(const QString& text) {
    bool ok = false;
    const std::int64_t number = text.trimmed().toLongLong(&ok, 10);
    if (!ok) throw UserError(QStringLiteral("Enter a whole number."));
    return number;
}

bool catalogueCodeValid(Database& db, const QString& system, const QString& code, const QString& day) {
    return db
        .one(QStringLiteral("SELECT 1 FROM editions e WHERE EXISTS(SELECT 1 FROM codes c WHERE c.version=e.version "
                            "AND c.system=?1 AND c.code=?2 AND c.valid_from<=?3 AND (c.valid_to IS NULL OR "
                            "c.valid_to>=?3)) LIMIT 1"),
             {system, code, day})
        .has_value();
}

}  // namespace qb
