#pragma once

#include "platform/file_lock.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

// What backups and restores keep on disk, and the clean-up of what an interrupted one left behind.
namespace qb {

// True for a backup's final name. A backup gets it only once it is verified, so nothing else in the Backups
// folder is a backup.
bool isBackupFileName(const QString& path);

// A backup being written: its file under a name that is not a backup's until publish() gives it the final one.
// A partial that was not published is deleted when this ends. While it lives, the clean-up below leaves it be.
class PartialBackup {
public:
    explicit PartialBackup(QString target);
    PartialBackup(const PartialBackup&) = delete;
    PartialBackup& operator=(const PartialBackup&) = delete;
    ~PartialBackup();

    const QString target;
    const QString path;

    // Creates the partial file new, for this user only; raises FileSystemError "Backup already exists" when the
    // target is taken.
    void create();
    // Gives the finished, closed partial the target's name, never over a file that has it.
    void publish();

private:
    bool _created = false;
};

// Removes partial backups in the folder (and their journals) that no backup of this process is writing.
void removeStalePartialBackups(const QString& backupsFolder);

// A new folder of this user's own for one restore's staging copy, locked while it lives so that no clean-up takes
// it; deleted with everything in it when it ends.
class RestoreFolder {
public:
    RestoreFolder();
    QString filePath(const QString& name) const { return _folder->filePath(name); }

private:
    std::unique_ptr<QTemporaryDir> _folder;
    std::optional<platform::FileLock> _lock;
};

// Removes the restore folders of this user that no living restore holds.
void removeStaleRestoreFolders();

}  // namespace qb
