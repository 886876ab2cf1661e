// A remembered-device file is outside input once it is unprotected: a file copied in, or written by another
// release. Its text must read as a list of sign-ins or as none, never crash or hang.
#include "store/device_memory.h"
#include "store/key_vault.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

// The protection service's master key lives in a folder of this run, never the user's own.
struct Folder {
    Folder() { qputenv("QUILLBROOK_PROTECTION_DIR", folder.filePath(QStringLiteral("protection")).toUtf8()); }
    QTemporaryDir folder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    const QString path = folder.folder.filePath(QStringLiteral("device.dat"));
    {
        // The text as this workstation would have protected it, so that the reading gets past the protection.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(
            qb::KeyVault::_protect(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))));
    }
    for (const qb::RememberedSignIn& entry : qb::DeviceMemory(path).read()) (void)entry.username.size();
    return 0;
}
