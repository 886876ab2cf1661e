#include "store/platform_services.h"

#include "platform/files.h"
#include "platform/secure_random.h"
#include "store/errors.h"

#include <QDir>

namespace qb {

namespace {

// The platform layer takes UTF-8 paths on every system; QFile::encodeName would give the ANSI code page on Windows.
std::string platformPath(const QString& path) { return path.toStdString(); }

}  // namespace

platform::Bytes toPlatformBytes(const QByteArray& data) { return platform::Bytes(data.begin(), data.end()); }

QByteArray fromPlatformBytes(const platform::Bytes& data) {
    return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

QString dataFolderUnder(const QString& base) {
    return QDir(base).filePath(QStringLiteral("Vorlanthe Industries/Quillbrook/Preview"));
}

QByteArray secureRandom(int count) {
    try {
        return fromPlatformBytes(platform::secureRandomBytes(static_cast<std::size_t>(count)));
    } catch (const platform::PlatformError& error) {
        throw InternalError(QString::fromUtf8(error.what()));
    }
}

void writeFileAtomically(const QString& path, const QByteArray& data) {
    try {
        platform::writeFileAtomically(platformPath(path), toPlatformBytes(data));
    } catch (const platform::PlatformError& error) {
        throw FileSystemError(QString::fromUtf8(error.what()), path);
    }
}

void moveFileDurably(const QString& from, const QString& target) {
    try {
        platform::moveFileDurably(platformPath(from), platformPath(target));
    } catch (const platform::PlatformError& error) {
        throw FileSystemError(QString::fromUtf8(error.what()), target);
    }
}

}  // namespace qb
