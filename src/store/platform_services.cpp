/*
 * Wraps the platform layer's file, lock and random services for callers that work in Qt types.
 * Paths and data are converted on the way in and results on the way out. Most file calls run
 * through onPlatform, which turns a PlatformError into a FileSystemError; secureRandom does its
 * own translation because it has no path to name. makePrivateFolders works through Qt alone.
 */
#include "store/platform_services.h"

#include "platform/files.h"
#include "platform/secure_random.h"
#include "store/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace qb {

namespace {

// The platform layer takes UTF-8 paths on every system; QFile::encodeName would give the ANSI code page on Windows.
std::string platformPath(const QString& path) { return path.toStdString(); }

// Runs a file operation of the platform layer, its failure raised as a FileSystemError naming the path.
template <class Operation>
auto onPlatform(const QString& path, Operation&& operation) -> decltype(operation()) {
    // Only PlatformError is translated; any other exception passes through unchanged. The deduced
    // return type lets the same helper serve operations that return nothing.
    try {
        return operation();
    } catch (const platform::PlatformError& error) {
        throw FileSystemError(QString::fromUtf8(error.what()), path);
    }
}

}  // namespace

platform::Bytes toPlatformBytes(const QByteArray& data) { return platform::Bytes(data.begin(), data.end()); }

QByteArray fromPlatformBytes(const platform::Bytes& data) {
    // This constructor copies the bytes, so the result stays valid after the platform buffer is
    // gone.
    return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

QString dataFolderUnder(const QString& base) {
    return QDir(base).filePath(QStringLiteral("Vorlanthe Industries/Quillbrook/Preview"));
}

bool makePrivateFolders(const QString& folder) {
    QStringList missing;
    // Climbs until a level exists, putting each missing one in front, so parents are made before
    // children. With /a present, /a/b/c gives /a/b, then /a/b/c. Folders that already exist keep
    // their permissions.
    for (QString level = folder; !QFileInfo::exists(level); level = QFileInfo(level).path()) missing.prepend(level);
    for (const QString& level : missing) QDir().mkdir(level, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The final state decides, not the mkdir results: a folder that another process made meanwhile
    // counts as success, and a plain file at the path gives false.
    return QFileInfo(folder).isDir();
}

// The count must not be negative, since the cast to size_t would turn -1 into an enormous request.
QByteArray secureRandom(int count) {
    try {
        return fromPlatformBytes(platform::secureRandomBytes(static_cast<std::size_t>(count)));
    } catch (const platform::PlatformError& error) {
        throw InternalError(QString::fromUtf8(error.what()));
    }
}

std::optional<QByteArray> readSmallFile(const QString& path, qsizetype maxBytes) {
    return onPlatform(path, [&] {
        auto bytes = platform::readSmallFile(platformPath(path), static_cast<std::size_t>(maxBytes));
        // No file gives nullopt, while an empty file gives an empty QByteArray; callers can tell
        // the two apart.
        return bytes ? std::optional<QByteArray>(fromPlatformBytes(*bytes)) : std::nullopt;
    });
}

std::optional<QByteArray> readFileStart(const QString& path, qsizetype count) {
    return onPlatform(path, [&] {
        auto bytes = platform::readFileStart(platformPath(path), static_cast<std::size_t>(count));
        return bytes ? std::optional<QByteArray>(fromPlatformBytes(*bytes)) : std::nullopt;
    });
}

void writeFileAtomically(const QString& path, const QByteArray& data) {
    onPlatform(path, [&] { platform::writeFileAtomically(platformPath(path), toPlatformBytes(data)); });
}

bool writeFileExclusively(const QString& path, const QByteArray& data) {
    return onPlatform(path, [&] { return platform::writeFileExclusively(platformPath(path), toPlatformBytes(data)); });
}

void removeStaleTemporaries(const QString& path) { platform::removeStaleTemporaries(platformPath(path)); }

void moveFileDurably(const QString& from, const QString& target) {
    // A failure names the target even when the source is the cause.
    onPlatform(target, [&] { platform::moveFileDurably(platformPath(from), platformPath(target)); });
}

bool publishFileDurably(const QString& from, const QString& target) {
    return onPlatform(target, [&] { return platform::publishFileDurably(platformPath(from), platformPath(target)); });
}

bool ownedByThisUser(const QString& path) { return platform::ownedByThisUser(platformPath(path)); }

// The lock object is handed to the caller, who decides how long it lives.
std::optional<platform::FileLock> takeFileLock(const QString& path) {
    return onPlatform(path, [&] { return platform::FileLock::tryTake(platformPath(path)); });
}

}  // namespace qb
