#pragma once

#include "platform/bytes.h"
#include "platform/file_lock.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The platform layer's services in Qt types, their failures raised as the system's own error kinds.
namespace qb {

platform::Bytes toPlatformBytes(const QByteArray& data);
QByteArray fromPlatformBytes(const platform::Bytes& data);

// The program's data folder under a per-user base folder: the nested folders that hold every file it keeps.
QString dataFolderUnder(const QString& base);
// Creates the folder and every missing parent, each for this user alone (0700) whatever the umask; false when
// the folder is not there afterwards.
bool makePrivateFolders(const QString& folder);

// Bytes from the secure random generator; raises InternalError when it fails.
QByteArray secureRandom(int count);

// The whole of a regular file of at most maxBytes, or nothing when there is none. Anything else, and a longer
// file, is refused with FileSystemError naming the path, without blocking on it.
std::optional<QByteArray> readSmallFile(const QString& path, qsizetype maxBytes);
// The first count bytes of a regular file, or nothing when there is none; refuses as readSmallFile does.
std::optional<QByteArray> readFileStart(const QString& path, qsizetype count);

// Replaces the file atomically through a temporary file of its own; raises FileSystemError naming the path.
void writeFileAtomically(const QString& path, const QByteArray& data);
// Writes the file only when there is none yet; false, with nothing changed, when there is.
bool writeFileExclusively(const QString& path, const QByteArray& data);
// Removes temporary files that interrupted writes of the path left; only while no other writer can run.
void removeStaleTemporaries(const QString& path);
// Moves a finished file onto the target durably; raises FileSystemError naming the target.
void moveFileDurably(const QString& from, const QString& target);
// Moves a finished file to the target durably only when nothing has that name; false, with nothing changed, when
// something has. Raises FileSystemError naming the target.
bool publishFileDurably(const QString& from, const QString& target);
// True when the file or folder itself belongs to the user running this process.
bool ownedByThisUser(const QString& path);

// The file's lock, taken without waiting; nothing when another process holds it. Anything but a regular file at
// the path is refused with FileSystemError naming it.
std::optional<platform::FileLock> takeFileLock(const QString& path);

}  // namespace qb
