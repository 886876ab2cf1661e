#pragma once

#include "update/app_updater.h"
#include "update/release_note.h"
#include "update/update_info.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace qb {

class Store;

// What runs once an install has started the new program: it ends this one.
using ExitOperation = std::function<void(Store&)>;

// What the program always takes as built; only tests pass other values.
struct UpdateControllerOptions {
    ExitOperation exitAfterInstall{};  // empty: UpdateController::_closeAndExit
    std::chrono::milliseconds firstCheck{5'000};
    std::chrono::milliseconds checkPeriod{21'600'000};
};

// The one observable update state of the process. Screens borrow it and redraw from its fields on changed().
// Without an updater it never checks or installs.
class UpdateController : public QObject {
    Q_OBJECT

public:
    UpdateController(QString backups, std::optional<std::vector<ReleaseNote>> pendingNotes,
                     std::unique_ptr<AppUpdater> updater = nullptr, UpdateControllerOptions options = {});
    ~UpdateController() override;

    bool hasUpdater() const { return _updater != nullptr; }
    // The version this program runs as, which the updater compares the feed with.
    QString version() const;
    const QString& backups() const { return _backups; }
    const std::optional<UpdateInfo>& available() const { return _available; }
    bool checking() const { return _checking; }
    bool installing() const { return _installing; }
    bool installFailed() const { return _installFailed; }
    // Share of the archive received, 0 to 1; none outside the download.
    std::optional<double> progress() const { return _progress; }
    const QString& status() const { return _status; }
    // Local time at which the last successful check ended.
    const std::optional<QDateTime>& lastChecked() const { return _lastChecked; }

    // The notes of a release installed just before this start, handed out once.
    std::optional<std::vector<ReleaseNote>> takePendingNotes();

    // Asks the feed for a newer release; asynchronous, never raises. Only a manual check words its failures.
    void check(bool manual = false);
    // Once per process: a check after the first delay and then one every period, never stopped.
    void startBackgroundChecks();
    // Downloads the available release, backs the database up, installs it and ends the program; asynchronous.
    // A failure ends in the status text with the release still available.
    void install(Store& store);

    // Signs out, closes the database and ends the event loop with exit code 0.
    static void _closeAndExit(Store& store);

signals:
    void changed();

private:
    void _checkEnded(bool manual, const Outcome<std::optional<UpdateInfo>>& outcome);
    void _backUp(Store& store, const UpdateInfo& release, const QString& archive);
    void _installFailedWith(const std::exception_ptr& failure);

    QString _backups;
    std::optional<std::vector<ReleaseNote>> _pendingNotes;
    std::unique_ptr<AppUpdater> _updater;
    UpdateControllerOptions _options;
    std::optional<UpdateInfo> _available;
    bool _checking = false;
    bool _installing = false;
    bool _installFailed = false;
    std::optional<double> _progress;
    QString _status;
    std::optional<QDateTime> _lastChecked;
    QTimer* _backgroundTimer = nullptr;
};

}  // namespace qb
