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

}  // namespace qb
