// Store::install on arbitrary bodies. Each body comes with its own digest, so every input reaches the release
// reader and the item checks; each install is rolled back, so every input meets the same empty catalogue.
#include "store/key_vault.h"
#include "store/store.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct Catalogue {
    Catalogue() {
        const QString key = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
        store = std::make_unique<qb::Store>(
            qb::KeyVault::openEncrypted(folder.filePath(QStringLiteral("practice.sqlite3")), key), key);
    }
    QTemporaryDir folder;
    std::unique_ptr<qb::Store> store;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Catalogue catalogue;
    qb::Store& store = *catalogue.store;
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    store.database.exec(QStringLiteral("BEGIN"));
    try {
        store.install(body, digest);
    } catch (const qb::Error&) {
        // Refusals and format errors are the expected answers to most inputs.
    }
    store.database.exec(QStringLiteral("ROLLBACK"));
    return 0;
}
