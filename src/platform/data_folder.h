#pragma once

#include <string>

namespace qb::platform {

// The per-user folder under which the program keeps its data (UTF-8 path); empty when none is known.
std::string dataFolderBase();

}  // namespace qb::platform
