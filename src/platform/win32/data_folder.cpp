#include "platform/data_folder.h"

#include "platform/win32/win32_support.h"

namespace qb::platform {

std::string dataFolderBase() {
    DWORD size = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    DWORD written = ::GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), size);
    if (written == 0 || written >= size) return {};
    value.resize(written);
    return win32::narrow(value);
}

}  // namespace qb::platform
