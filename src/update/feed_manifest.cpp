/*
 * Turns the feed's manifest into an UpdateInfo, or into nothing when it offers no newer release.
 * The bytes are parsed once, latestRelease then checks the shape of the "latest" object, and only
 * after that are its fields read without further tests. Because the parser loses how a number was
 * written, a small scanner finds the size again in the raw text; it relies on the parser having
 * accepted that text. The caller has to prove the signature beforehand.
 */
#include "update/feed_manifest.h"

#include "update/update_exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace qb {

namespace {

// 2^29 bytes, or 512 MiB. As the download stops beyond the announced size, this also limits what
// it can write.
constexpr qint64 kLargestArchive = qint64{1} << 29;

// The match is whole only because the patterns passed in are anchored; an unanchored one would
// accept a fitting part of the text.
bool matchesWhole(const QJsonValue& value, const QRegularExpression& pattern) {
    return value.isString() && pattern.match(value.toString()).hasMatch();
}

qsizetype skipSpace(const QByteArray& text, qsizetype at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
    return at;
}

// Where the JSON value that starts at the position ends, in text the parser has accepted.
qsizetype valueEnd(const QByteArray& text, qsizetype at) {
    if (at >= text.size()) return at;
    if (text[at] == '"') {
        // A backslash skips the character after it, so an escaped quote does not end the string.
        // For the six characters "a\"b" the scan passes the inner quote and returns 6.
        for (++at; at < text.size() && text[at] != '"'; ++at)
            if (text[at] == '\\') ++at;
        return at + 1;
    }
    if (text[at] == '{' || text[at] == '[') {
        // Strings are stepped over whole, so brackets inside them do not count. In {"a":[1]} the
        // depth goes 1, 2, 1, 0 and the result is 9, just past the last brace.
        int depth = 0;
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (c == '"')
                at = valueEnd(text, at) - 1;
            else if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return at + 1;
        }
        return at;
    }
    while (at < text.size() && !QByteArrayView(",}] \t\r\n").contains(text[at])) ++at;
    return at;
}

// The text of the value at a path of keys through nested objects, as written, taking the last of repeated keys as
// the parser does; empty when there is none.
QByteArray writtenValueAt(const QByteArray& text, const QStringList& path) {
    // Starts after a UTF-8 byte order mark, if there is one, since those three bytes are not part
    // of the value.
    qsizetype at = skipSpace(text, text.startsWith("\xEF\xBB\xBF") ? 3 : 0);
    for (const QString& wanted : path) {
        if (at >= text.size() || text[at] != '{') return {};
        std::optional<qsizetype> found;
        for (at = skipSpace(text, at + 1); at < text.size() && text[at] == '"';) {
            const qsizetype keyEnd = valueEnd(text, at);
            const QString key = QJsonDocument::fromJson("[" + text.mid(at, keyEnd - at) + "]").array().at(0).toString();
            // The + 1 steps over the colon, with any space before and after it.
            at = skipSpace(text, skipSpace(text, keyEnd) + 1);
            // The loop goes on after a hit, so a repeated key overwrites the position and the last
            // one wins.
            if (key == wanted) found = at;
            at = skipSpace(text, valueEnd(text, at));
            if (at < text.size() && text[at] == ',') at = skipSpace(text, at + 1);
        }
        if (!found) return {};
        at = *found;
    }
    // For {"latest":{"size":1e3}} and the path latest, size this gives "1e3", where the parsed
    // value would be 1000.
    return text.mid(at, valueEnd(text, at) - at);
}

// A JSON integer as written: the parser takes 1024.0 and 1e3 for whole numbers, so the text decides.
bool isIntegerFrom1ToLargest(const QJsonValue& value, const QByteArray& written) {
    // The minus sign is let through here and refused by the range below, as is 0. 536870912 is the
    // largest size accepted.
    static const QRegularExpression integer(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+")));
    if (!value.isDouble() || !integer.match(QString::fromLatin1(written)).hasMatch()) return false;
    const qint64 size = value.toInteger();
    return size >= 1 && size <= kLargestArchive;
}

// The "latest" object when the manifest has the one shape this program reads; raises otherwise.
QJsonObject latestRelease(const QByteArray& text, const QJsonDocument& document, const QString& channel) {
    static const QRegularExpression file(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._-]{1,120}\\.zip")));
    static const QRegularExpression sha256(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    const QJsonObject manifest = document.object();
    const QJsonValue schema = manifest.value(QStringLiteral("schema"));
    const QJsonValue latestValue = manifest.value(QStringLiteral("latest"));
    // toObject() gives an empty object for any other type, so the lookups below are harmless
    // before the isObject() test.
    const QJsonObject latest = latestValue.toObject();
    const QJsonValue version = latest.value(QStringLiteral("version"));
    // The order matters: each value's type is tested before it is used, and the raw text is
    // scanned only once the rest has passed.
    const bool supported =
        document.isObject() && schema.isDouble() && schema.toDouble() == 1 &&
        manifest.value(QStringLiteral("channel")) == QJsonValue(channel) && latestValue.isObject() &&
        version.isString() && parseVersion(version.toString()) &&
        matchesWhole(latest.value(QStringLiteral("file")), file) &&
        matchesWhole(latest.value(QStringLiteral("sha256")), sha256) &&
        isIntegerFrom1ToLargest(latest.value(QStringLiteral("size")),
                                writtenValueAt(text, {QStringLiteral("latest"), QStringLiteral("size")}));
    if (!supported) throw UpdateException(QStringLiteral("The update feed format is not supported."));
    return latest;
}

// The feed's notes newer than currentVersion, newest first.
std::vector<ReleaseNote> newerNotes(const QJsonValue& notes, const QString& currentVersion) {
    // Notes may be absent or null, which gives an empty list; any other type that is not an array
    // is an error.
    if (notes.isUndefined() || notes.isNull()) return {};
    if (!notes.isArray()) throw InvalidArgument(QStringLiteral("The update feed's notes are not a list."));
    std::vector<ReleaseNote> newer;
    for (const QJsonValue& note : notes.toArray()) {
        if (!note.isObject()) throw InvalidArgument(QStringLiteral("An update feed note is not an object."));
        ReleaseNote read = ReleaseNote::fromJson(note.toObject());
        if (compareVersions(read.version, currentVersion) > 0) newer.push_back(std::move(read));
    }
    // Stable, so notes of equal version keep the feed's order.
    std::stable_sort(newer.begin(), newer.end(), [](const ReleaseNote& a, const ReleaseNote& b) {
        return compareVersions(a.version, b.version) > 0;
    });
    return newer;
}

}  // namespace

std::optional<UpdateInfo> readFeedManifest(const QByteArray& manifest, const QUrl& base, const QString& channel,
                                           const QString& currentVersion) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(manifest, &error);
    if (error.error != QJsonParseError::NoError)
        throw InvalidArgument(QStringLiteral("The update feed is not UTF-8 JSON: %1.").arg(error.errorString()));
    const QJsonObject latest = latestRelease(manifest, document, channel);
    const QString version = latest.value(QStringLiteral("version")).toString();
    // Returns before the notes are read, so malformed notes cause no failure when there is nothing
    // to install.
    if (compareVersions(version, currentVersion) <= 0) return std::nullopt;

    UpdateInfo info;
    info.version = version;
    info.notes = newerNotes(document.object().value(QStringLiteral("notes")), currentVersion);
    // The accepted file pattern has no slash or colon, so the name can only resolve to a file
    // directly in the base folder.
    info.url = base.resolved(QUrl(latest.value(QStringLiteral("file")).toString()));
    info.sha256 = latest.value(QStringLiteral("sha256")).toString();
    info.size = latest.value(QStringLiteral("size")).toInteger();
    const QJsonValue minimum = latest.value(QStringLiteral("minimumVersion"));
    // A missing minimumVersion, or one that is not a string, leaves the update optional, and so
    // does one equal to the current version.
    info.required = minimum.isString() && compareVersions(currentVersion, minimum.toString()) < 0;
    return info;
}

}  // namespace qb
