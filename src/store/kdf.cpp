#include "store/kdf.h"

#include "platform/key_derivation.h"
#include "store/errors.h"

namespace qb {

QByteArray pbkdf2Sha256(const QString& text, const QByteArray& salt, std::uint64_t iterations) {
    const QByteArray utf8 = text.toUtf8();
    const platform::Bytes saltBytes(salt.begin(), salt.end());
    try {
        platform::Bytes derived = platform::pbkdf2HmacSha256(
            std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())), saltBytes, iterations);
        return QByteArray(reinterpret_cast<const char*>(derived.data()), static_cast<qsizetype>(derived.size()));
    } catch (const platform::PlatformError& error) {
        throw InternalError(QString::fromUtf8(error.what()));
    }
}

}  // namespace qb
