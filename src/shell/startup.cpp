#include "shell/startup.h"

#include "platform/program_files.h"
#include "store/backup_files.h"
#include "store/errors.h"
#include "store/key_vault.h"
#include "store/platform_services.h"
#include "update/app_updater.h"
#include "update/program_replacement.h"
#include "update/update_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <list>

namespace qb {

namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

QString dataFolderIn(const QString& base) {
    if (base.isEmpty()) throw FileSystemError(QStringLiteral("No data folder base is known for this user."));
    const QString folder = dataFolderUnder(base);
    if (!makePrivateFolders(folder))
        throw FileSystemError(QStringLiteral("The data folder could not be created."), folder);
    return folder;
}

// The database and its log files are readable by this user only, also when an older program made them otherwise.
void keepDatabaseFilesPrivate(const QString& databasePath) {
    for (const QString& path :
         {databasePath, databasePath + QStringLiteral("-wal"), databasePath + QStringLiteral("-shm")})
        if (QFileInfo(path).isFile() && !QFile::setPermissions(path, kOwnerOnly))
            throw FileSystemError(QStringLiteral("The database file could not be made private."), path);
}

// Who holds the data folder, for a person who looks at the lock file.
QString folderLockText() {
    return QStringLiteral("%1\n%2\n").arg(QCoreApplication::applicationPid()).arg(QSysInfo::machineHostName());
}

std::optional<QString> loadKey(const QString& keyPath) {
    try {
        return KeyVault::load(keyPath);
    } catch (const FileSystemError&) {
        // An unreadable key file, or one Windows will not unprotect for this user, counts as no key.
        return std::nullopt;
    }
}

}  // namespace

bool encryptedDataPresent(const QString& databasePath) {
    // Anything but a regular file is refused here, before any key is made for it.
    const std::optional<QByteArray> head = readFileStart(databasePath, 1);
    return head && !head->isEmpty() && !KeyVault::isPlaintextDatabase(databasePath);
}

bool runsAsHostProgram(const QString& programFilePath) {
    return QFileInfo(programFilePath).fileName().toLower() == QLatin1String(platform::hostProgramFileName());
}

std::unique_ptr<UpdateController> _updates(const QString& dataFolder, const QString& programFile) {
    const QDir folder(dataFolder);
    const QString updates = folder.filePath(QStringLiteral("Updates"));
    std::optional<std::vector<ReleaseNote>> pendingNotes;
    std::unique_ptr<AppUpdater> updater;
    if (runsAsHostProgram(programFile)) {
        const QString programFolder = QFileInfo(programFile).absolutePath();
        pendingNotes = AppUpdater::cleanUpAfterUpdate(programFolder, updates);
        try {
            updater = std::make_unique<AppUpdater>(AppUpdater::builtInFeed(), programFolder, updates);
        } catch (const UpdateException&) {
            // A feed address this build may not fetch from: the program runs without updates.
        }
    }
    return std::make_unique<UpdateController>(folder.filePath(QStringLiteral("Backups")), std::move(pendingNotes),
                                              std::move(updater));
}

StartupOutcome openPracticeData(const QString& dataFolderBase, const QString& programFile) {
    StartupOutcome outcome;
    std::optional<platform::FileLock> lock;
    try {
        const QDir folder(dataFolderIn(dataFolderBase));
        // One program at a time on the data: two first starts would each make a key, and one of them be lost.
        // The system drops the lock when its program ends, however it ends, so a lock file nobody holds, whatever it
        // says, is taken over.
        lock = takeFileLock(folder.filePath(QStringLiteral("practice.lock")));
        if (!lock) {
            outcome.screen = FirstScreen::AlreadyOpen;
            return outcome;
        }
        lock->describe(folderLockText().toStdString());
        // This process may have loaded program files of both releases: once they are the old ones again, the old
        // program starts in its place, with the data folder free for it.
        if (runsAsHostProgram(programFile) &&
            undoInterruptedInstall(QFileInfo(programFile).absolutePath(), folder.filePath(QStringLiteral("Updates")))) {
            lock.reset();
            AppUpdater::_launchDetached(programFile);
            outcome.screen = FirstScreen::StartedAgain;
            return outcome;
        }
        outcome.databasePath = folder.filePath(QStringLiteral("practice.sqlite3"));
        outcome.keyPath = folder.filePath(QStringLiteral("practice.key"));
        const QString devicePath = folder.filePath(QStringLiteral("device.dat"));
        // What a write cut short left behind; no other program writes here while the lock is held.
        removeStaleTemporaries(outcome.keyPath);
        removeStaleTemporaries(devicePath);
        removeStalePartialBackups(folder.filePath(QStringLiteral("Backups")));
        removeStaleRestoreFolders();
        const bool encrypted = encryptedDataPresent(outcome.databasePath);
        keepDatabaseFilesPrivate(outcome.databasePath);
        std::optional<QString> key = loadKey(outcome.keyPath);
        if (!key && encrypted) {
            outcome.screen = FirstScreen::KeyRecovery;
            outcome.folderLock = std::move(lock);
            return outcome;
        }
        // An unreadable key file is replaced; where there is none, an existing key is never overwritten.
        if (!key)
            key = QFileInfo::exists(outcome.keyPath) ? KeyVault::create(outcome.keyPath)
                                                     : KeyVault::createExclusively(outcome.keyPath);
        Database database = KeyVault::openEncrypted(outcome.databasePath, *key);
        outcome.session.store = std::make_unique<Store>(std::move(database), *key);
        outcome.session.devices = std::make_unique<DeviceMemory>(devicePath);
        outcome.session.updates = _updates(folder.path(), programFile);
        outcome.screen = FirstScreen::Desktop;
        outcome.folderLock = std::move(lock);
    } catch (const WrongKey&) {
        outcome.session = {};
        outcome.screen = FirstScreen::KeyRecovery;
        outcome.folderLock = std::move(lock);
    } catch (...) {
        // Nothing is logged and nothing is retried; the failure screen says all the user can act on.
        outcome.session = {};
        outcome.screen = FirstScreen::Failure;
    }
    return outcome;
}

Session& keepForProcess(Session session) {
    static std::list<Session> kept;
    return kept.emplace_back(std::move(session));
}

void keepForProcess(platform::FileLock folderLock) {
    static std::list<platform::FileLock> kept;
    kept.push_back(std::move(folderLock));
}

}  // namespace qb
