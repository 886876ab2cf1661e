#include "platform/data_folder.h"

#include "platform/win32/win32_support.h"

namespace qb::platform {

// Takes the data folder's base from the LOCALAPPDATA environment variable.
std::string dataFolderBase() { return win32::environment(L"LOCALAPPDATA"); }

}  // namespace qb::platform
