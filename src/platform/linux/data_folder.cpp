/*
 * Takes the first non-empty of LOCALAPPDATA, XDG_DATA_HOME and HOME; only HOME gets a subfolder,
 * so /home/u gives /home/u/.local/share.
 */
#include "platform/data_folder.h"

#include "platform/linux/posix.h"

namespace qb::platform {

std::string dataFolderBase() {
    using posix::environment;
    if (auto local = environment("LOCALAPPDATA"); !local.empty()) return local;
    if (auto xdg = environment("XDG_DATA_HOME"); !xdg.empty()) return xdg;
    if (auto home = environment("HOME"); !home.empty()) return home + "/.local/share";
    return {};
}

}  // namespace qb::platform
