#pragma once

#include "update/release_note.h"

#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <vector>

namespace qb {

// One available release, newer than the program, as the signed feed describes it.
struct UpdateInfo {
    QString version;
    QUrl url;                        // where the archive is downloaded from
    QString sha256;                  // 64 lower-case hexadecimal digits
    qint64 size = 0;                 // 1 to 536,870,912 bytes
    bool required = false;           // the feed's minimum version is above the program's
    std::vector<ReleaseNote> notes;  // the notes newer than the program, newest first

    bool operator==(const UpdateInfo&) const = default;
};

}  // namespace qb
