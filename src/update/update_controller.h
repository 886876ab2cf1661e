#pragma once

#include "update/release_note.h"

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace qb {

// The one observable update state of the process. Screens borrow it and redraw on changed().
// This build has no updater, so the controller never checks or installs.
class UpdateController : public QObject {
    Q_OBJECT

public:
    UpdateController(QString backups, std::optional<std::vector<ReleaseNote>> pendingNotes);

    bool hasUpdater() const { return false; }
    const QString& backups() const { return _backups; }
    const QString& status() const { return _status; }

    // The notes of a release installed just before this start, handed out once.
    std::optional<std::vector<ReleaseNote>> takePendingNotes();

    // Starts the periodic checks when an updater exists; without one it does nothing.
    void startBackgroundChecks() {}

signals:
    void changed();

private:
    QString _backups;
    std::optional<std::vector<ReleaseNote>> _pendingNotes;
    QString _status;
};

}  // namespace qb
