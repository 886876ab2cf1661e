#include "platform/program_files.h"

namespace qb::platform {

const char* hostProgramFileName() { return "quillbrook"; }

// A fixed path rather than a search of PATH (Debian package libarchive-tools).
std::string archiveToolPath() { return "/usr/bin/bsdtar"; }

}  // namespace qb::platform
