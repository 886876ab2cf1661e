// A backup file chosen for a restore is outside input: the plain-file test and the verification read it.
#include "store/errors.h"
#include "store/key_vault.h"
#include "store/store.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("backup.sqlite3"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    try {
        if (!qb::KeyVault::isPlaintextDatabase(path)) return 0;
        qb::Database backup = qb::Database::open(path, qb::Database::Mode::ReadOnly);
        qb::Store::_verifyDatabase(backup);
    } catch (const qb::Error&) {
        // A refusal is the expected answer to most inputs.
    }
    return 0;
}
