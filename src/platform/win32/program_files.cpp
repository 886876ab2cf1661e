#include "platform/program_files.h"

#include "platform/win32/win32_support.h"

namespace qb::platform {

const char* hostProgramFileName() { return "quillbrook.exe"; }

std::string archiveToolPath() {
    std::string root = win32::environment(L"SystemRoot");
    if (root.empty()) root = "C:\\Windows";
    return root + "\\System32\\tar.exe";
}

}  // namespace qb::platform
