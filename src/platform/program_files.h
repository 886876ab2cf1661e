#pragma once

#include <string>

namespace qb::platform {

// The host program's file name in the program folder: "quillbrook.exe" on Windows, "quillbrook" elsewhere.
const char* hostProgramFileName();

// The archive tool an update is unpacked with (UTF-8 path): tar.exe in the System32 folder under SystemRoot
// (else C:\Windows) on Windows, bsdtar elsewhere. Callers run it with an argument list, never through a shell.
std::string archiveToolPath();

}  // namespace qb::platform
