#pragma once

#include "update/release_note.h"

#include <QString>
#include <optional>
#include <vector>

namespace qb {

// The self-updater of the host program. Only its start-up clean-up exists in this build.
class AppUpdater {
public:
    // Deletes the ".old" copies an install left under the program folder and consumes the install record of the
    // Updates folder: the notes of the release just installed, or nothing. Never raises.
    static std::optional<std::vector<ReleaseNote>> cleanUpAfterUpdate(const QString& programFolder,
                                                                      const QString& updatesFolder);
};

}  // namespace qb
