#pragma once

#include "platform/file_lock.h"
#include "store/device_memory.h"
#include "store/store.h"
#include "update/update_controller.h"

#include <QCoreApplication>
#include <QString>
#include <memory>
#include <optional>

namespace qb {

// The three objects that live from the opening of the practice data until the process ends.
struct Session {
    std::unique_ptr<Store> store;
    std::unique_ptr<DeviceMemory> devices;
    std::unique_ptr<UpdateController> updates;
};

// AlreadyOpen: another program holds the data folder; nothing in it was touched. StartedAgain: an update cut
// short was undone and the program file now in place was started instead; this process shows nothing.
enum class FirstScreen { Desktop, KeyRecovery, Failure, AlreadyOpen, StartedAgain };

struct StartupOutcome {
    FirstScreen screen = FirstScreen::Failure;
    QString databasePath;
    QString keyPath;
    Session session;  // set only when the desktop follows
    // Held from before the key is looked at for as long as this process may open the practice data: set when the
    // desktop or key recovery follows.
    std::optional<platform::FileLock> folderLock;
};

// The start-up road up to the choice of the first screen: data folder, an update cut short, key, open and
// migrate, devices, updates.
StartupOutcome openPracticeData(const QString& dataFolderBase,
                                const QString& programFile = QCoreApplication::applicationFilePath());

// True when the file exists, is not empty and is not a plain SQLite database.
bool encryptedDataPresent(const QString& databasePath);

// The update clean-up and the updater belong only to the host program's own file name on this platform.
bool runsAsHostProgram(const QString& programFilePath);

// Builds the update objects for a data folder; the updater only when the running program file is the host program.
std::unique_ptr<UpdateController> _updates(const QString& dataFolder,
                                           const QString& programFile = QCoreApplication::applicationFilePath());

// Keeps a session's objects until the process ends and hands out the ones it keeps.
Session& keepForProcess(Session session);
// Keeps the data folder's lock until the process ends.
void keepForProcess(platform::FileLock folderLock);

}  // namespace qb
