#include "update/release_note.h"

#include "store/errors.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace qb {

QString programVersion() { return QStringLiteral(QB_PROGRAM_VERSION); }

std::optional<std::array<int, 3>> parseVersion(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,6})\\.([0-9]{1,6})\\.([0-9]{1,6})$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return std::array<int, 3>{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

ReleaseNote ReleaseNote::fromJson(const QJsonObject& object) {
    const auto malformed = [] { return UserError(QStringLiteral("Malformed release notes.")); };
    const QJsonValue version = object.value(QStringLiteral("version"));
    if (!version.isString() || !parseVersion(version.toString())) throw malformed();
    const QJsonValue changes = object.value(QStringLiteral("changes"));
    if (!changes.isArray() || changes.toArray().size() > 200) throw malformed();
    ReleaseNote note;
    note.version = version.toString();
    for (const QJsonValue& change : changes.toArray()) {
        if (!change.isString() || change.toString().size() > 1000) throw malformed();
        note.changes.append(change.toString());
    }
    const QJsonValue published = object.value(QStringLiteral("published"));
    if (published.isString()) note.published = published.toString();
    return note;
}

}  // namespace qb
