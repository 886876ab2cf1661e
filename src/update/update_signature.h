#pragma once

#include <QByteArray>
#include <QString>

namespace qb {

// The update feed's signature: ECDSA P-256 over the SHA-256 digest of the manifest's exact bytes.
class UpdateSignature {
public:
    // True only when signature (base64 of r then s, 64 bytes) verifies manifest under publicKey (base64 of the
    // point's X then Y, 64 bytes); white space around either text is ignored. Never raises.
    static bool verify(const QByteArray& manifest, const QString& signature, const QString& publicKey) noexcept;
};

}  // namespace qb
