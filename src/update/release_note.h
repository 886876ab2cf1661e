#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace qb {

// The version this program was built as, three dot-separated numbers.
QString programVersion();

// The three numbers of a version text, or nothing when the text is not exactly three groups of 1 to 6 digits.
std::optional<std::array<int, 3>> parseVersion(const QString& text);

// -1 when version a is older than b, 0 when equal, 1 when newer. A text that is no version counts as -1.0.0:
// older than every version and equal to every other such text.
int compareVersions(const QString& a, const QString& b);

// One version's release notes.
struct ReleaseNote {
    QString version;
    QString published;
    QStringList changes;

    // Raises the user error "Malformed release notes." when the object breaks a rule.
    static ReleaseNote fromJson(const QJsonObject& object);
    // Compact JSON with the keys "version", "published", "changes" in that order.
    QByteArray toJson() const;

    bool operator==(const ReleaseNote&) const = default;
};

// The install record an update leaves for the next start: compact JSON with "from", "to", "notes" in that order.
QByteArray installRecordJson(const QString& from, const QString& to, const std::vector<ReleaseNote>& notes);

}  // namespace qb
