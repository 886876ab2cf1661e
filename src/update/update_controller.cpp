#include "update/update_controller.h"

#include <utility>

namespace qb {

UpdateController::UpdateController(QString backups, std::optional<std::vector<ReleaseNote>> pendingNotes)
    : _backups(std::move(backups)), _pendingNotes(std::move(pendingNotes)) {}

std::optional<std::vector<ReleaseNote>> UpdateController::takePendingNotes() {
    return std::exchange(_pendingNotes, std::nullopt);
}

}  // namespace qb
