/*
 * Parses and compares version texts, and converts release notes from and to JSON. Reading checks
 * each rule and raises on the first one broken; writing assembles the text by hand, which keeps
 * the keys in a fixed order where QJsonObject would sort them.
 */
#include "update/release_note.h"

#include "store/errors.h"
#include "store/json_text.h"
#include "store/text_length.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace qb {

QString programVersion() { return QStringLiteral(QB_PROGRAM_VERSION); }

std::optional<std::array<int, 3>> parseVersion(const QString& text) {
    // Anchored at the very end: "$" alone would also match before a final line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{1,6})\\.([0-9]{1,6})\\.([0-9]{1,6})")));
    // "1.2.3" gives {1, 2, 3}, while "1.2" and "v1.2.3" give nothing. The limit of six digits
    // keeps toInt() from overflowing.
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return std::array<int, 3>{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

int compareVersions(const QString& a, const QString& b) {
    // Parsed numbers are never negative, so this sorts below even 0.0.0.
    constexpr std::array<int, 3> noVersion{-1, 0, 0};
    const std::array<int, 3> left = parseVersion(a).value_or(noVersion);
    const std::array<int, 3> right = parseVersion(b).value_or(noVersion);
    // The arrays compare number by number, so 1.10.0 is newer than 1.9.0, though as text it would
    // sort first.
    return left < right ? -1 : (right < left ? 1 : 0);
}

ReleaseNote ReleaseNote::fromJson(const QJsonObject& object) {
    const auto malformed = [] { return UserError(QStringLiteral("Malformed release notes.")); };
    const QJsonValue version = object.value(QStringLiteral("version"));
    if (!version.isString() || !parseVersion(version.toString())) throw malformed();
    const QJsonValue changes = object.value(QStringLiteral("changes"));
    // An empty array passes: a release may list no changes.
    if (!changes.isArray() || changes.toArray().size() > 200) throw malformed();
    ReleaseNote note;
    note.version = version.toString();
    for (const QJsonValue& change : changes.toArray()) {
        if (!change.isString() || !lengthWithin(change.toString(), 0, 1000)) throw malformed();
        note.changes.append(change.toString());
    }
    // Optional, unlike the other two keys: when it is missing or no string, published stays empty
    // and nothing is raised.
    const QJsonValue published = object.value(QStringLiteral("published"));
    if (published.isString()) note.published = published.toString();
    return note;
}

QByteArray ReleaseNote::toJson() const {
    QStringList quoted;
    for (const QString& change : changes) quoted.append(jsonText(change));
    // The arg() call with several arguments fills the markers in one pass, so a change that itself
    // contains "%1" is left as it is; chained calls would replace it.
    return QStringLiteral(R"({"version":%1,"published":%2,"changes":[%3]})")
        .arg(jsonText(version), jsonText(published), quoted.join(QLatin1Char(',')))
        .toUtf8();
}

QByteArray installRecordJson(const QString& from, const QString& to, const std::vector<ReleaseNote>& notes) {
    QByteArrayList written;
    for (const ReleaseNote& note : notes) written.append(note.toJson());
    return QStringLiteral(R"({"from":%1,"to":%2,"notes":[)").arg(jsonText(from), jsonText(to)).toUtf8() +
           written.join(',') + "]}";
}

}  // namespace qb
