#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace qb {

// PBKDF2-HMAC-SHA-256 of the text's UTF-8 bytes (no normalisation), 32 bytes long.
// Raises InternalError when the platform's provider cannot derive.
QByteArray pbkdf2Sha256(const QString& text, const QByteArray& salt, std::uint64_t iterations);

}  // namespace qb
