/*
 * Wraps OpenSSL's digest context: the constructor starts a SHA-256, add feeds it, and a single hex
 * call finishes it.
 */
#include "update/archive_digest.h"

#include "store/errors.h"

#include <openssl/evp.h>

namespace qb {

namespace {

[[noreturn]] void digestFailed() { throw InternalError(QStringLiteral("SHA-256 is unavailable.")); }

}  // namespace

ArchiveDigest::ArchiveDigest() : _context(EVP_MD_CTX_new()) {
    // The destructor does not run when a constructor throws, so the context is freed here first;
    // freeing null is harmless.
    if (!_context || EVP_DigestInit_ex(_context, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(_context);
        digestFailed();
    }
}

ArchiveDigest::~ArchiveDigest() { EVP_MD_CTX_free(_context); }

void ArchiveDigest::add(const QByteArray& piece) {
    if (EVP_DigestUpdate(_context, piece.constData(), static_cast<std::size_t>(piece.size())) != 1) digestFailed();
}

QString ArchiveDigest::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(_context, digest, &size) != 1) digestFailed();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(size)).toHex());
}

}  // namespace qb
