/*
 * Holds the update state that screens show and runs the two flows that change it, checking and
 * installing. A check asks the updater for a release and stores the outcome. An install goes
 * through download, backup and the updater's install step, each started from the callback of the
 * one before, and ends in the exit operation or in _installFailedWith(). State changes in these
 * flows are followed by changed(), so the fields must be set before it is emitted.
 */
#include "update/update_controller.h"

#include "store/clock.h"
#include "store/errors.h"
#include "store/formatters.h"
#include "store/store.h"
#include "update/update_exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <utility>

namespace qb {

UpdateController::UpdateController(QString backups, std::optional<std::vector<ReleaseNote>> pendingNotes,
                                   std::unique_ptr<AppUpdater> updater, UpdateControllerOptions options)
    : _backups(std::move(backups)),
      _pendingNotes(std::move(pendingNotes)),
      _updater(std::move(updater)),
      _options(std::move(options)) {
    // Filled in here so that the end of an install can call it without testing for an empty
    // function.
    if (!_options.exitAfterInstall) _options.exitAfterInstall = &UpdateController::_closeAndExit;
}

// The updater goes first, so that none of its steps still under way reports to a controller half gone.
UpdateController::~UpdateController() { _updater.reset(); }

QString UpdateController::version() const { return _updater ? _updater->currentVersion : programVersion(); }

std::optional<std::vector<ReleaseNote>> UpdateController::takePendingNotes() {
    // Moving the optional out would leave it engaged with a moved-from list; the exchange really
    // empties it, so a second call gets nothing.
    return std::exchange(_pendingNotes, std::nullopt);
}

void UpdateController::check(bool manual) {
    // A check is dropped, not queued, while another check or an install is under way.
    if (!_updater || _checking || _installing) return;
    _checking = true;
    if (manual) _status = QStringLiteral("Checking for updates…");
    emit changed();
    _updater->check(
        [this, manual](const Outcome<std::optional<UpdateInfo>>& outcome) { _checkEnded(manual, outcome); });
}

void UpdateController::_checkEnded(bool manual, const Outcome<std::optional<UpdateInfo>>& outcome) {
    try {
        // get() raises the failure of a failed check before anything is assigned, so the release
        // found earlier and the time of the last success both survive it.
        _available = outcome.get();
        _lastChecked = localNow();
        _status = _available ? QStringLiteral("Quillbrook %1 is available.").arg(_available->version)
                             : QStringLiteral("Quillbrook %1 is the latest version.").arg(version());
    } catch (const UpdateException& failure) {
        // A failed background check leaves the earlier status text standing.
        if (manual) _status = failure.message() + QStringLiteral(" The app keeps working offline.");
    } catch (...) {
        // Malformed notes or a manifest that is no JSON: nothing the user can act on beyond trying later.
        if (manual) _status = QStringLiteral("Could not check for updates right now.");
    }
    _checking = false;
    emit changed();
}

void UpdateController::startBackgroundChecks() {
    // The timer pointer doubles as the mark that background checks have been started.
    if (!_updater || _backgroundTimer) return;
    _backgroundTimer = new QTimer(this);
    _backgroundTimer->setObjectName(QStringLiteral("backgroundChecks"));
    _backgroundTimer->setInterval(_options.checkPeriod);
    connect(_backgroundTimer, &QTimer::timeout, this, [this] { check(); });
    // Both timers start together: with the default options, checks fall due 5 seconds after the
    // start and then at 6 hours, 12 hours and so on.
    _backgroundTimer->start();
    auto* first = new QTimer(this);
    first->setObjectName(QStringLiteral("firstCheck"));
    first->setSingleShot(true);
    first->setInterval(_options.firstCheck);
    connect(first, &QTimer::timeout, this, [this] { check(); });
    first->start();
}

void UpdateController::install(Store& store) {
    if (!_updater || !_available || _installing) return;
    // The install keeps to the release it started with, whatever a check finds meanwhile.
    const UpdateInfo release = *_available;
    _installing = true;
    _installFailed = false;
    _progress = 0.0;
    _status = QStringLiteral("Downloading %1…").arg(release.version);
    emit changed();
    _updater->download(
        release,
        [this](qint64 received, qint64 expected) {
            // Converted before dividing, since whole numbers would give 0 until the end: 50 of 200
            // bytes makes 0.25.
            _progress = static_cast<double>(received) / static_cast<double>(expected);
            emit changed();
        },
        [this, &store, release](const Outcome<QString>& archive) {
            if (archive.failure()) return _installFailedWith(archive.failure());
            _backUp(store, release, archive.get());
        });
}

void UpdateController::_backUp(Store& store, const UpdateInfo& release, const QString& archive) {
    // An empty progress tells the dialog to show a bar without a value, as neither the backup nor
    // the install reports a share.
    _progress.reset();
    _status = QStringLiteral("Backing up practice data…");
    emit changed();
    if (!QDir().mkpath(_backups))
        return _installFailedWith(std::make_exception_ptr(
            FileSystemError(QStringLiteral("The Backups folder could not be created."), _backups)));
    const QString name =
        QStringLiteral("pre-update-%1-to-%2-%3.sqlite3").arg(version(), release.version, utcNowForFileName());
    // The backup's work belongs to the Store, which may outlive this controller in a test.
    QPointer<UpdateController> self(this);
    store.backupBeforeUpdate(
        QDir(_backups).filePath(name), [self, &store, release, archive](std::exception_ptr failure) {
            if (!self) return;
            if (failure) return self->_installFailedWith(failure);
            self->_status = QStringLiteral("Installing %1…").arg(release.version);
            emit self->changed();
            // Reached only once the backup has succeeded. The inner callback uses self without
            // testing it again, because it comes from the updater, which the destructor drops
            // first.
            self->_updater->install(archive, release, [self, &store](std::exception_ptr installFailure) {
                if (installFailure) return self->_installFailedWith(installFailure);
                // _installing stays true after a success, so no further check or install can start
                // before the program ends.
                self->_options.exitAfterInstall(store);
            });
        });
}

void UpdateController::_installFailedWith(const std::exception_ptr& failure) {
    try {
        // An exception_ptr can only be told apart by raising it again. An UpdateException already
        // carries a finished sentence; other failures get an introduction in front of their text.
        std::rethrow_exception(failure);
    } catch (const UpdateException& update) {
        _status = update.message();
    } catch (...) {
        _status = QStringLiteral("The update could not be installed: ") + errorText(std::current_exception());
    }
    _installFailed = true;
    _installing = false;
    _progress.reset();
    emit changed();
}

void UpdateController::_closeAndExit(Store& store) {
    try {
        store.signOut();
    } catch (...) {
        // Nobody is signed in afterwards all the same, and the new program already runs: this one must end.
    }
    store.database.close();
    // This only asks the event loop to end; control still returns to the caller, which finds the
    // database closed.
    QCoreApplication::exit(0);
}

}  // namespace qb
