#include "platform/data_folder.h"

#include <cstdlib>

namespace qb::platform {

namespace {
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}
}  // namespace

std::string dataFolderBase() {
    if (auto local = env("LOCALAPPDATA"); !local.empty()) return local;
    if (auto xdg = env("XDG_DATA_HOME"); !xdg.empty()) return xdg;
    if (auto home = env("HOME"); !home.empty()) return home + "/.local/share";
    return {};
}

}  // namespace qb::platform
