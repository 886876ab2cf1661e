#include "update/update_signature.h"

#include "platform/signature_verification.h"

#include <QCryptographicHash>

#include <optional>

namespace qb {

namespace {

// The 64 bytes a base64 text stands for, or nothing when it is not base64 of exactly 64 bytes.
std::optional<platform::Bytes> decode64(const QString& text) {
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 64) return std::nullopt;
    return platform::Bytes(decoded.decoded.begin(), decoded.decoded.end());
}

}  // namespace

bool UpdateSignature::verify(const QByteArray& manifest, const QString& signature, const QString& publicKey) noexcept {
    try {
        const std::optional<platform::Bytes> key = decode64(publicKey);
        const std::optional<platform::Bytes> rs = decode64(signature);
        if (!key || !rs) return false;
        const QByteArray digest = QCryptographicHash::hash(manifest, QCryptographicHash::Sha256);
        return platform::verifyP256Signature(*key, platform::Bytes(digest.begin(), digest.end()), *rs);
    } catch (...) {
        return false;  // only an allocation can fail here
    }
}

}  // namespace qb
