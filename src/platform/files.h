#pragma once

#include "platform/bytes.h"

#include <cstddef>
#include <optional>
#include <string>

// Paths are UTF-8 on every platform.
namespace qb::platform {

// The whole of a regular file, or nothing when there is no file. Never blocks: anything but a regular file,
// and a file longer than maxBytes, is refused with PlatformError before it is read.
std::optional<Bytes> readSmallFile(const std::string& path, std::size_t maxBytes);
// The first count bytes of a regular file (fewer when it is shorter), or nothing when there is no file; refuses
// what is not a regular file as readSmallFile does.
std::optional<Bytes> readFileStart(const std::string& path, std::size_t count);

// Writes data to a temporary file of its own beside path ("<name>.tmp.<random>", made new and readable by the
// user only), flushes it to disk and moves it onto path, so a reader sees either the old file or the complete
// new one. On failure no temporary file is left and the old file is untouched. Throws PlatformError.
void writeFileAtomically(const std::string& path, const Bytes& data);
// The same, except that an existing file at path is never replaced: false, with nothing changed, when one is
// there already (also when another process put it there a moment ago). Throws PlatformError.
bool writeFileExclusively(const std::string& path, const Bytes& data);

// Removes what interrupted writes of path left beside it ("<name>.tmp" and "<name>.tmp.*"): links themselves,
// never what they point at, and never a folder. Only for a caller that no other writer of path can race.
void removeStaleTemporaries(const std::string& path);

// True when the file or folder itself (never what a link points at) belongs to the user running this process.
// Windows gives each user a temporary folder of their own, and the only caller looks there: always true.
bool ownedByThisUser(const std::string& path);

// Flushes a finished file to disk and moves it onto target, replacing it. Throws PlatformError.
void moveFileDurably(const std::string& from, const std::string& target);
// Flushes a finished file to disk and moves it to target only when nothing has that name: false, with from left
// as it is, when something has (also when another process put it there a moment ago). Throws PlatformError.
bool publishFileDurably(const std::string& from, const std::string& target);

}  // namespace qb::platform
