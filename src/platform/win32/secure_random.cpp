#include "platform/secure_random.h"

#include "platform/win32/win32_support.h"

#include <bcrypt.h>

#include <algorithm>
#include <climits>

namespace qb::platform {

namespace {
using GenRandomFunction = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, PUCHAR, ULONG, ULONG);
constexpr ULONG kSystemPreferredRng = 0x00000002;  // BCRYPT_USE_SYSTEM_PREFERRED_RNG
}  // namespace

Bytes secureRandomBytes(std::size_t count) {
    static const auto generate = win32::systemFunction<GenRandomFunction>(L"bcrypt.dll", "BCryptGenRandom");
    Bytes bytes(count);
    for (std::size_t done = 0; done < count;) {
        ULONG step = static_cast<ULONG>(std::min<std::size_t>(count - done, ULONG_MAX));
        NTSTATUS status = generate(nullptr, bytes.data() + done, step, kSystemPreferredRng);
        if (status != 0)
            throw PlatformError("The secure random generator failed (" +
                                std::to_string(static_cast<std::int32_t>(status)) + ").");
        done += step;
    }
    return bytes;
}

}  // namespace qb::platform
