#pragma once

#include "platform/bytes.h"

#include <QByteArray>
#include <QString>

// The platform layer's services in Qt types, their failures raised as the system's own error kinds.
namespace qb {

platform::Bytes toPlatformBytes(const QByteArray& data);
QByteArray fromPlatformBytes(const platform::Bytes& data);

// The program's data folder under a per-user base folder: the nested folders that hold every file it keeps.
QString dataFolderUnder(const QString& base);

// Bytes from the secure random generator; raises InternalError when it fails.
QByteArray secureRandom(int count);

// Replaces the file atomically through "<path>.tmp"; raises FileSystemError naming the path.
void writeFileAtomically(const QString& path, const QByteArray& data);
// Moves a finished file onto the target durably; raises FileSystemError naming the target.
void moveFileDurably(const QString& from, const QString& target);

}  // namespace qb
