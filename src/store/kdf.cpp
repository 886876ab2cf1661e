/*
 * Derives the key through the platform layer, converting Qt types on the way in and out and
 * turning PlatformError into InternalError for callers.
 */
#include "store/kdf.h"

#include "platform/key_derivation.h"
#include "store/errors.h"
#include "store/platform_services.h"

namespace qb {

QByteArray pbkdf2Sha256(const QString& text, const QByteArray& salt, std::uint64_t iterations) {
    try {
        return fromPlatformBytes(
            platform::pbkdf2HmacSha256(text.toUtf8().toStdString(), toPlatformBytes(salt), iterations));
    } catch (const platform::PlatformError& error) {
        throw InternalError(QString::fromUtf8(error.what()));
    }
}

}  // namespace qb
