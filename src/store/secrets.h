#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace qb {

// Passphrases and PINs at rest: PBKDF2-HMAC-SHA-256 under an 18-byte random salt, both kept as base64.
struct SecretHash {
    QString salt;
    QString hash;
};

QByteArray newSalt();

// A new salt and the hash of the secret at the given work factor.
SecretHash hashSecret(const QString& secret, int iterations);

// Whether the secret derives, with the stored base64 salt and work factor, to the stored base64 hash.
bool secretMatches(const QString& secret, const QString& salt, std::int64_t iterations, const QString& hash);

// Constant-time comparison: no early exit on the first differing byte.
bool sameSecret(const QByteArray& a, const QByteArray& b);

}  // namespace qb
