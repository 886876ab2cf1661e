#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace qb::test {

// One item of a release's code list as JSON text.
QString codeItem(const QString& system, const QString& code, const QString& description,
                 const QString& validFrom = QStringLiteral("2024-01-01"),
                 const std::optional<QString>& validTo = std::nullopt);

// A release body of schema 1 with the given version and items.
QByteArray releaseBody(long long version, const std::vector<QString>& items);

// The SHA-256 of the bytes as 64 lower-case hexadecimal digits.
QString sha256Hex(const QByteArray& bytes);

}  // namespace qb::test
