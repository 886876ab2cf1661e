/*
 * Builds catalogue releases as JSON text: codeItem makes the entries, releaseBody joins them into
 * a document, and sha256Hex gives the digest of its bytes.
 */
#include "support/catalogue_release.h"

#include "store/json_text.h"

#include <QCryptographicHash>
#include <QStringList>

namespace qb::test {

QString codeItem(const QString& system, const QString& code, const QString& description, const QString& validFrom,
                 const std::optional<QString>& validTo) {
    // One arg call fills all four places at once, so a "%1" inside a description stays as it is.
    // The closing brace waits for the optional validTo.
    QString item = QStringLiteral(R"({"validFrom":%1,"system":%2,"code":%3,"description":%4)")
                       .arg(jsonText(validFrom), jsonText(system), jsonText(code), jsonText(description));
    if (validTo) item += QStringLiteral(R"(,"validTo":)") + jsonText(*validTo);
    return item + QLatin1Char('}');
}

// An empty list gives "codes":[].
QByteArray releaseBody(long long version, const std::vector<QString>& items) {
    return QStringLiteral(R"({"schema":1,"version":%1,"codes":[%2]})")
        .arg(version)
        .arg(QStringList(items.begin(), items.end()).join(QLatin1Char(',')))
        .toUtf8();
}

QString sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

}  // namespace qb::test
