#pragma once

#include <QByteArray>
#include <QString>

typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace qb {

// SHA-256 over bytes handed in piece by piece, so an archive is never held in memory whole.
class ArchiveDigest {
public:
    ArchiveDigest();
    ~ArchiveDigest();
    ArchiveDigest(const ArchiveDigest&) = delete;
    ArchiveDigest& operator=(const ArchiveDigest&) = delete;

    void add(const QByteArray& piece);
    // The digest as 64 lower-case hexadecimal digits; ends the digest.
    QString hex();

private:
    EVP_MD_CTX* _context;
};

}  // namespace qb
