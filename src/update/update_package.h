#pragma once

#include "store/stepped_work.h"

#include <QObject>
#include <QString>

namespace qb {

// Unpacks an update archive into an empty staging folder with the platform's archive tool, run with argument
// lists and never through a shell. The entries are listed and checked before anything is unpacked: an absolute
// name, a drive letter, a backslash, a ".." segment or an entry that is neither a file nor a folder refuses the
// archive, and so does a link or special file found in the staging folder afterwards. Refusals and a tool that
// fails end as UpdateException "The update package could not be opened."; a tool that cannot be started fails
// as FileSystemError. Asynchronous: the tool runs as a child process of owner.
void unpackUpdate(QObject& owner, const QString& archive, const QString& staging, Completion done);

// The check of the archive tool's listings before unpacking: names, one per line, and the verbose listing whose
// lines start with each entry's type. Raises UpdateException "The update package could not be opened.".
void requireSafeEntries(const QByteArray& names, const QByteArray& verboseListing);

// Whether a relative path names something below its folder: not absolute, no drive letter, no backslash and no
// ".." segment. The archive tool writes control characters of an entry name with a backslash escape, so a
// listed name always fits on one line.
bool staysInside(const QString& name);

}  // namespace qb
