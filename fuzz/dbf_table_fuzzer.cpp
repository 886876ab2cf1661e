// Mutated legacy tables: the reader must refuse or read them, never crash, hang or read past the end.
#include "shell/legacy/dbf_table.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("TABLE.DBF"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    try {
        const qb::LegacyDbfTable table = qb::LegacyDbfTable::read(path);
        // A huge stated count over a short file ends at the first short record.
        (void)table.accountKeys(path);
    } catch (const qb::Error&) {
    }
    return 0;
}
