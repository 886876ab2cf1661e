#include "shell/startup.h"

#include "platform/program_files.h"
#include "store/errors.h"
#include "store/key_vault.h"
#include "store/platform_services.h"
#include "update/app_updater.h"
#include "update/update_exception.h"

#include <QDir>
#include <QFileInfo>
#include <list>

namespace qb {

namespace {

QString dataFolderIn(const QString& base) {
    if (base.isEmpty()) throw FileSystemError(QStringLiteral("No data folder base is known for this user."));
    const QString folder = dataFolderUnder(base);
    if (!QDir().mkpath(folder)) throw FileSystemError(QStringLiteral("The data folder could not be created."), folder);
    return folder;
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
    const QFileInfo file(databasePath);
    return file.exists() && file.size() > 0 && !KeyVault::isPlaintextDatabase(databasePath);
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

StartupOutcome openPracticeData(const QString& dataFolderBase) {
    StartupOutcome outcome;
    try {
        const QDir folder(dataFolderIn(dataFolderBase));
        outcome.databasePath = folder.filePath(QStringLiteral("practice.sqlite3"));
        outcome.keyPath = folder.filePath(QStringLiteral("practice.key"));
        const bool encrypted = encryptedDataPresent(outcome.databasePath);
        std::optional<QString> key = loadKey(outcome.keyPath);
        if (!key && encrypted) {
            outcome.screen = FirstScreen::KeyRecovery;
            return outcome;
        }
        if (!key) key = KeyVault::create(outcome.keyPath);
        Database database = KeyVault::openEncrypted(outcome.databasePath, *key);
        outcome.session.store = std::make_unique<Store>(std::move(database), *key);
        outcome.session.devices = std::make_unique<DeviceMemory>(folder.filePath(QStringLiteral("device.dat")));
        outcome.session.updates = _updates(folder.path());
        outcome.screen = FirstScreen::Desktop;
    } catch (const WrongKey&) {
        outcome.session = {};
        outcome.screen = FirstScreen::KeyRecovery;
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

}  // namespace qb
