#pragma once

#include "platform/bytes.h"

#include <string>

namespace qb::platform {

// Writes data to "<path>.tmp", flushes it to disk and moves it onto path, so a reader sees either the old
// file or the complete new one. On failure no temporary file is left and the old file is untouched.
// Paths are UTF-8. Throws PlatformError.
void writeFileAtomically(const std::string& path, const Bytes& data);

// Flushes a finished file to disk and moves it onto target, replacing it. Throws PlatformError.
void moveFileDurably(const std::string& from, const std::string& target);

}  // namespace qb::platform
