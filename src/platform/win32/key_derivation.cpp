#include "platform/key_derivation.h"

#include "platform/win32/win32_support.h"

#include <bcrypt.h>

#include <algorithm>
#include <climits>

namespace qb::platform {

namespace {

using OpenFunction = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
using DeriveFunction = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, PUCHAR, ULONG, PUCHAR, ULONG, ULONGLONG, PUCHAR, ULONG,
                                         ULONG);
using CloseFunction = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, ULONG);

constexpr ULONG kHmacFlag = 0x00000008;  // BCRYPT_ALG_HANDLE_HMAC_FLAG
constexpr ULONG kOutputSize = 32;

[[noreturn]] void fail(const char* prefix, NTSTATUS status) {
    throw PlatformError(std::string(prefix) + " (" + std::to_string(static_cast<std::int32_t>(status)) + ").");
}

// A native copy of at least one byte, so an empty input still passes a valid pointer; wiped when released.
struct NativeBuffer {
    explicit NativeBuffer(const std::uint8_t* data, std::size_t size) : bytes(std::max<std::size_t>(size, 1)) {
        if (size > ULONG_MAX) throw PlatformError("PBKDF2 input is too long.");
        std::copy(data, data + size, bytes.begin());
        length = static_cast<ULONG>(size);
    }
    ~NativeBuffer() { SecureZeroMemory(bytes.data(), bytes.size()); }
    Bytes bytes;
    ULONG length = 0;
};

// Closes the algorithm handle on every path once it was opened; its own status is ignored.
struct AlgorithmHandle {
    explicit AlgorithmHandle(CloseFunction closeFunction) : close(closeFunction) {}
    ~AlgorithmHandle() {
        if (handle) close(handle, 0);
    }
    CloseFunction close;
    BCRYPT_ALG_HANDLE handle = nullptr;
};

}  // namespace

Bytes pbkdf2HmacSha256(const std::string& passwordUtf8, const Bytes& salt, std::uint64_t iterations) {
    static const auto open = win32::systemFunction<OpenFunction>(L"bcrypt.dll", "BCryptOpenAlgorithmProvider");
    static const auto derive = win32::systemFunction<DeriveFunction>(L"bcrypt.dll", "BCryptDeriveKeyPBKDF2");
    static const auto close = win32::systemFunction<CloseFunction>(L"bcrypt.dll", "BCryptCloseAlgorithmProvider");

    AlgorithmHandle algorithm(close);
    NTSTATUS status = open(&algorithm.handle, L"SHA256", nullptr, kHmacFlag);
    if (status != 0) {
        algorithm.handle = nullptr;
        fail("CNG SHA-256 HMAC unavailable", status);
    }
    NativeBuffer password(reinterpret_cast<const std::uint8_t*>(passwordUtf8.data()), passwordUtf8.size());
    NativeBuffer saltBuffer(salt.data(), salt.size());
    Bytes output(kOutputSize);
    status = derive(algorithm.handle, password.bytes.data(), password.length, saltBuffer.bytes.data(),
                    saltBuffer.length, iterations, output.data(), kOutputSize, 0);
    if (status != 0) fail("PBKDF2 derivation failed", status);
    return output;
}

}  // namespace qb::platform
