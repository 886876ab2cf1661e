#include "store/backup_files.h"

#include "store/errors.h"
#include "store/platform_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace qb {

namespace {

const QString kPartial = QStringLiteral(".partial");
// The files SQLite keeps beside a database while it writes it, in either journal mode.
const QStringList kSideFiles{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
const QString kRestorePrefix = QStringLiteral("quillbrook-restore-");
const QString kRestoreLock = QStringLiteral(".lock");

// Partials this process is writing; everything runs on the user-interface thread.
QSet<QString>& partialsUnderWay() {
    static QSet<QString> paths;
    return paths;
}

QString absolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

void removePartial(const QString& path) {
    QFile::remove(path);
    for (const QString& side : kSideFiles) QFile::remove(path + side);
}

// The partial a file in the Backups folder is, or is beside; empty for anything else.
QString partialOf(const QString& path) {
    const QString partial = QStringLiteral(".sqlite3") + kPartial;
    if (path.endsWith(partial)) return path;
    for (const QString& side : kSideFiles)
        if (path.endsWith(partial + side)) return path.chopped(side.size());
    return QString();
}

}  // namespace

bool isBackupFileName(const QString& path) { return path.endsWith(QStringLiteral(".sqlite3"), Qt::CaseSensitive); }

PartialBackup::PartialBackup(QString target_) : target(std::move(target_)), path(absolute(target + kPartial)) {}

PartialBackup::~PartialBackup() {
    if (_created) {
        removePartial(path);
        partialsUnderWay().remove(path);
    }
}

void PartialBackup::create() {
    if (QFileInfo::exists(target)) throw FileSystemError(QStringLiteral("Backup already exists"), target);
    // A partial of the same name is what an interrupted backup left: it is not a backup.
    if (!partialsUnderWay().contains(path)) removePartial(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        throw FileSystemError(QStringLiteral("The backup file could not be created."), path);
    _created = true;
    partialsUnderWay().insert(path);
}

void PartialBackup::publish() {
    if (!publishFileDurably(path, target)) throw FileSystemError(QStringLiteral("Backup already exists"), target);
    partialsUnderWay().remove(path);
    _created = false;
}

void removeStalePartialBackups(const QString& backupsFolder) {
    const QDir folder(backupsFolder);
    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = absolute(entry.filePath());
        const QString partial = partialOf(path);
        // A link is removed itself; a folder is never touched.
        if (partial.isEmpty() || (entry.isDir() && !entry.isSymLink())) continue;
        if (!partialsUnderWay().contains(partial)) QFile::remove(path);
    }
}

RestoreFolder::RestoreFolder() {
    const QString failure = QStringLiteral("The temporary restore folder could not be created.");
    // Another program's clean-up may take a folder between its making and its lock; a fresh folder then serves.
    for (int attempt = 0; attempt < 5 && !_lock; ++attempt) {
        auto folder =
            std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(kRestorePrefix + QStringLiteral("XXXXXX")));
        if (!folder->isValid()) throw FileSystemError(failure);
        std::optional<platform::FileLock> lock = takeFileLock(folder->filePath(kRestoreLock));
        if (!lock || !QFileInfo(folder->path()).isDir() || !QFileInfo::exists(folder->filePath(kRestoreLock))) continue;
        _folder = std::move(folder);
        _lock = std::move(lock);
    }
    if (!_lock) throw FileSystemError(failure, QDir::tempPath());
}

void removeStaleRestoreFolders() {
    const QDir temporary(QDir::tempPath());
    for (const QFileInfo& entry :
         temporary.entryInfoList({kRestorePrefix + QStringLiteral("*")},
                                 QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot)) {
        const QString path = entry.filePath();
        if (!ownedByThisUser(path)) continue;
        try {
            // Holding the lock proves that the restore which made the folder has ended.
            const std::optional<platform::FileLock> lock = takeFileLock(QDir(path).filePath(kRestoreLock));
            if (lock) QDir(path).removeRecursively();
        } catch (const FileSystemError&) {
            // Not a folder a restore of this program made as it makes them: left as it is.
        }
    }
}

}  // namespace qb
