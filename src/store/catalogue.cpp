/*
 * Installs releases of a code catalogue and searches the newest one. install() matches the bytes
 * against the expected SHA-256, then releaseOutline() checks the JSON around the list, and
 * catalogueCode() checks each item inside the transaction just before it is written. Code rows
 * carry the version of their edition, and codes() reads only those of the highest version.
 * Refusals are thrown; a false from install() means that this very release is already there.
 */
#include "store/permissions.h"
#include "store/store.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <cmath>
#include <limits>

namespace qb {

namespace {

UserError invalidField() { return UserError(QStringLiteral("Invalid field.")); }
UserError invalidDatesOrType() { return UserError(QStringLiteral("Invalid code dates or type.")); }

// JSON numbers carry no integer type: an integer is a finite number without a fractional part.
bool isInteger(const QJsonValue& value) {
    // A version written 3 or 3.0 passes and 3.5 does not; the text "3" is refused, since it is not
    // a JSON number.
    if (!value.isDouble()) return false;
    const double number = value.toDouble();
    return std::isfinite(number) && std::trunc(number) == number;
}

// The trimmed text of a member that is text, not blank and at most maxLength characters before trimming.
QString fieldText(const QJsonValue& value, qsizetype maxLength) {
    if (!value.isString()) throw invalidField();
    const QString text = value.toString();
    if (text.size() > maxLength) throw invalidField();
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) throw invalidField();
    return trimmed;
}

// An empty text would pass here; catalogueCode() asks only after fieldText() has refused blanks.
// Lower-case and accented letters fail.
bool validSystem(const QString& system) {
    for (QChar c : system) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!allowed) return false;
    }
    return true;
}

struct CatalogueCode {
    QString system;
    QString code;
    QString description;
    QString validFrom;
    std::optional<QString> validTo;
};

// One item of a release's code list, checked in the order its refusals are given.
CatalogueCode catalogueCode(const QJsonValue& value) {
    if (!value.isObject()) throw UserError(QStringLiteral("Invalid item."));
    const QJsonObject item = value.toObject();
    CatalogueCode result;
    result.validFrom = fieldText(item.value(QLatin1String("validFrom")), 10);
    const QJsonValue validTo = item.value(QLatin1String("validTo"));
    // A missing or null validTo means a code without an end date; a blank one is refused by
    // fieldText().
    if (!validTo.isUndefined() && !validTo.isNull()) result.validTo = fieldText(validTo, 10);
    result.system = fieldText(item.value(QLatin1String("system")), 32);
    if (!validSystem(result.system) || !validDate(result.validFrom)) throw invalidDatesOrType();
    // The dates are compared as text, which for YYYY-MM-DD is calendar order. An end equal to the
    // start is allowed.
    if (result.validTo && (!validDate(*result.validTo) || *result.validTo < result.validFrom))
        throw invalidDatesOrType();
    result.code = fieldText(item.value(QLatin1String("code")), 48);
    result.description = fieldText(item.value(QLatin1String("description")), 500);
    return result;
}

struct Release {
    std::int64_t version = 0;
    QJsonArray codes;
};

// The release's outline: strict UTF-8 JSON, schema 1, an integer version in range and a code list with items.
Release releaseOutline(const QByteArray& body) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoded text is not used; decoding runs for its error flag alone, and fromJson() below
    // reads the raw bytes.
    [[maybe_unused]] const QString text = utf8.decode(body);
    if (utf8.hasError()) throw FormatError(QStringLiteral("The release is not UTF-8 text."));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("The release is not JSON: %1.").arg(parseError.errorString()));
    const QJsonObject release = document.object();
    const QJsonValue schema = release.value(QLatin1String("schema"));
    const QJsonValue version = release.value(QLatin1String("version"));
    const QJsonValue codes = release.value(QLatin1String("codes"));
    // For a document of another shape object() is empty and its members undefined, so they can be
    // read before this one test refuses them.
    if (!document.isObject() || !schema.isDouble() || schema.toDouble() != 1 || !isInteger(version) || !codes.isArray())
        throw UserError(QStringLiteral("Unknown catalogue."));
    const double number = version.toDouble();
    if (number < 1 || number > std::numeric_limits<std::int32_t>::max() || codes.toArray().isEmpty())
        throw UserError(QStringLiteral("Invalid release."));
    return {static_cast<std::int64_t>(number), codes.toArray()};
}

}  // namespace

bool Store::install(const QByteArray& body, const std::optional<QString>& digest) {
    requirePermission(permission::codes);
    const QString actual = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    if (!digest || *digest != actual) throw UserError(QStringLiteral("Checksum failed."));
    const Release release = releaseOutline(body);
    return transaction([&] {
        if (auto newest = edition()) {
            const std::int64_t installed = newest->integer(QStringLiteral("version"));
            // With version 7 installed, 7 with the same digest returns false and writes nothing, 7
            // with another digest or 6 is refused, and 8 goes on to the inserts.
            if (installed == release.version && newest->text(QStringLiteral("digest")) == *digest) return false;
            if (installed >= release.version) throw UserError(QStringLiteral("Stale or changed release."));
        }
        database.run(QStringLiteral("INSERT INTO editions VALUES (?,?,?)"), {release.version, *digest, utcNow()});
        Statement insert = database.prepare(QStringLiteral("INSERT INTO codes VALUES (?,?,?,?,?,?)"));
        for (const QJsonValue& value : release.codes) {
            // A bad item throws after the edition and the items before it were inserted, so an
            // all-or-nothing install rests on transaction() undoing them.
            const CatalogueCode item = catalogueCode(value);
            insert.run({release.version, item.system, item.code, item.description, item.validFrom, item.validTo});
        }
        return true;
    });
}

// A blank query lists everything up to the limit. With no edition installed MAX(version) is NULL,
// which no row equals, and the result is empty.
Rows Store::codes(const QString& query) {
    requirePermission(permission::codes);
    // instr() takes the query literally; lower() folds the letters A-Z only.
    return database.rows(QStringLiteral("SELECT * FROM codes WHERE version=(SELECT MAX(version) FROM editions) "
                                        "AND (?1='' OR instr(lower(description),lower(?1))>0 "
                                        "OR instr(lower(code),lower(?1))>0 OR instr(lower(system),lower(?1))>0) "
                                        "ORDER BY system,code LIMIT 200"),
                         {query.trimmed()});
}

std::optional<Row> Store::edition() {
    return database.one(QStringLiteral("SELECT * FROM editions ORDER BY version DESC LIMIT 1"));
}

}  // namespace qb
