/*
 * Turns passphrases and PINs into stored hashes and checks tries against them. hashSecret draws a
 * fresh salt and encodes salt and hash as base64; secretMatches decodes both, derives again and
 * leaves the verdict to sameSecret. A hash matches again only under the salt and iteration count
 * it was made with.
 */
#include "store/secrets.h"

#include "store/kdf.h"
#include "store/platform_services.h"

#include <openssl/crypto.h>

namespace qb {

namespace {

// A multiple of three, so the base64 text is 24 characters without padding.
constexpr int kSaltBytes = 18;

QByteArray fromBase64(const QString& text) { return QByteArray::fromBase64(text.toLatin1()); }

QString toBase64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

}  // namespace

QByteArray newSalt() { return secureRandom(kSaltBytes); }

SecretHash hashSecret(const QString& secret, int iterations) {
    const QByteArray salt = newSalt();
    const QByteArray hash = pbkdf2Sha256(secret, salt, static_cast<std::uint64_t>(iterations));
    return {toBase64(salt), toBase64(hash)};
}

bool secretMatches(const QString& secret, const QString& salt, std::int64_t iterations, const QString& hash) {
    const QByteArray derived = pbkdf2Sha256(secret, fromBase64(salt), static_cast<std::uint64_t>(iterations));
    return sameSecret(derived, fromBase64(hash));
}

bool sameSecret(const QByteArray& a, const QByteArray& b) {
    // Only the length, never a secret, may end the comparison early.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

}  // namespace qb
