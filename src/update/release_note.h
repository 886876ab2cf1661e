#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qb {

// The version this program was built as, three dot-separated numbers.
QString programVersion();

// The three numbers of a version text, or nothing when the text is not exactly three groups of 1 to 6 digits.
std::optional<std::array<int, 3>> parseVersion(const QString& text);

// One version's release notes.
struct ReleaseNote {
    QString version;
    QString published;
    QStringList changes;

    // Raises the user error "Malformed release notes." when the object breaks a rule.
    static ReleaseNote fromJson(const QJsonObject& object);

    bool operator==(const ReleaseNote&) const = default;
};

}  // namespace qb
