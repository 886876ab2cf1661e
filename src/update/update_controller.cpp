#include "update/update_controller.h"

namespace qb {

UpdateController::UpdateController(QString backups, std::optional<std::vector<ReleaseNote>> pendingNotes)
    : _backups(std::move(backups)), _pendingNotes(std::move(pendingNotes)) {}

std::optional<std::vector<ReleaseNote>> UpdateController::takePendingNotes() {
    auto notes = std::move(_pendingNotes);
    _pendingNotes.reset();
    return notes;
}

}  // namespace qb
