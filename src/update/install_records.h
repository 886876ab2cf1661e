#pragma once

#include "update/release_note.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qb {

// What an install changes in the program folder, as paths relative to it.
struct InstallPlan {
    QStringList replaced;  // files there before: each moves to "<name>.old" when its new copy takes the name
    QStringList added;     // files that were not there
    QStringList folders;   // folders the install makes, each after its parent

    bool operator==(const InstallPlan&) const = default;
};

// The record of an install under way: a compact JSON object of "added", "folders" and "replaced", arrays of paths.
QByteArray installUnderWayJson(const InstallPlan& plan);
// The plan such a record holds, or nothing when it is not one or names a path outside the program folder.
std::optional<InstallPlan> readInstallUnderWay(const QByteArray& bytes);

// What installed.json tells the next start.
struct InstalledRecord {
    QString to;
    std::optional<std::vector<ReleaseNote>> notes;  // nothing when "notes" is missing or breaks a rule
};
// The record, or nothing when it is not a JSON object.
std::optional<InstalledRecord> readInstalledRecord(const QByteArray& bytes);

}  // namespace qb
