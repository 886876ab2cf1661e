#pragma once

#include "update/install_records.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace qb {

// The install record's name in the Updates folder while an install changes the program folder.
QString installUnderWayName();

// Gives the staged program file, and each staged file whose target in the program folder is executable, the
// owner's execute permission: an archive made on Windows carries no permission bits. Raises FileSystemError.
void makeStagedProgramsRunnable(const QString& staging, const QString& programFolder, const QString& programName);

// Replaces the program files with the staged ones, one piece of work per call of next(), so that a process
// ending at any moment leaves the old files or the new ones, or the install record that lets the next start put
// the old ones back. Each staged file is first copied to "<target>.new" beside its target; only then the target
// moves to "<target>.old" and the new copy to the target's name, so a name is missing only between two renames.
class ProgramReplacement {
public:
    // record: the install record's path. Nothing is read or changed before the first call of next().
    ProgramReplacement(const QString& staging, const QString& programFolder, QString record);

    // Does the next piece; true once every file is in place and the record is gone. On a failure puts the program
    // folder back as it was and raises UpdateException "The update could not replace the program files. Nothing
    // was changed.".
    bool next();

private:
    using Piece = std::function<bool()>;
    void plan();
    bool copyPiece(const QString& relative);

    QDir _staging;
    QDir _program;
    QString _record;
    QStringList _files;
    InstallPlan _plan;
    bool _planned = false;
    bool _recorded = false;
    std::vector<Piece> _pieces;
    std::size_t _at = 0;
    std::unique_ptr<QFile> _from;
    std::unique_ptr<QFile> _to;
};

// At start: when the install record is in the Updates folder, an install ended before it was complete; every
// ".old" copy goes back to its name and every new file and ".new" copy is deleted, then the record. True when
// that was done and the program must start again, from the files now in place. Never raises.
bool undoInterruptedInstall(const QString& programFolder, const QString& updatesFolder);

}  // namespace qb
