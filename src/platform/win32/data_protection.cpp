/*
 * Encrypts and decrypts byte buffers with the Windows data protection API, mixing in the caller's
 * entropy. Both directions share one routine, which looks the system functions up at run time and
 * answers empty when Windows refuses. Windows allocates the output; it is copied into a Bytes, and
 * a guard object frees the original.
 */
#include "platform/data_protection.h"

#include "platform/win32/win32_support.h"

#include <wincrypt.h>

#include <climits>

namespace qb::platform {

namespace {

using ProtectFunction = BOOL(WINAPI*)(DATA_BLOB*, LPCWSTR, DATA_BLOB*, PVOID, CRYPTPROTECT_PROMPTSTRUCT*, DWORD,
                                      DATA_BLOB*);
using UnprotectFunction = BOOL(WINAPI*)(DATA_BLOB*, LPWSTR*, DATA_BLOB*, PVOID, CRYPTPROTECT_PROMPTSTRUCT*, DWORD,
                                        DATA_BLOB*);
using LocalFreeFunction = HLOCAL(WINAPI*)(HLOCAL);

LocalFreeFunction localFree() {
    static const auto function = win32::systemFunction<LocalFreeFunction>(L"kernel32.dll", "LocalFree");
    return function;
}

// Frees the buffer Windows filled, also when copying it out fails.
struct OutputBlob {
    DATA_BLOB blob{0, nullptr};
    ~OutputBlob() {
        // The pointer stays null when no output was allocated, and then there is nothing to free.
        if (blob.pbData) localFree()(blob.pbData);
    }
};

// The blob points into copy, so copy must outlive it and must not be resized meanwhile.
DATA_BLOB blobOf(Bytes& copy) {
    if (copy.size() > ULONG_MAX) throw PlatformError("The data is too large to protect.");
    return DATA_BLOB{static_cast<DWORD>(copy.size()), copy.empty() ? nullptr : copy.data()};
}

// One routine for both directions, with the same settings: no description, the entropy blob, no prompt.
std::optional<Bytes> call(bool protect, const Bytes& input, const Bytes& entropy) {
    // DATA_BLOB wants writable pointers, and a private copy can be wiped without touching the
    // caller's data.
    Bytes inputCopy = input;
    Bytes entropyCopy = entropy;
    DATA_BLOB inputBlob = blobOf(inputCopy);
    DATA_BLOB entropyBlob = blobOf(entropyCopy);
    localFree();  // bound before the call, so the output can always be freed
    OutputBlob output;
    BOOL ok;
    if (protect) {
        static const auto function = win32::systemFunction<ProtectFunction>(L"crypt32.dll", "CryptProtectData");
        ok = function(&inputBlob, nullptr, &entropyBlob, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output.blob);
    } else {
        static const auto function = win32::systemFunction<UnprotectFunction>(L"crypt32.dll", "CryptUnprotectData");
        ok = function(&inputBlob, nullptr, &entropyBlob, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output.blob);
    }
    // Comes before the result check, so a refused call wipes the copy as well.
    SecureZeroMemory(inputCopy.data(), inputCopy.size());
    if (!ok) return std::nullopt;
    Bytes result(output.blob.pbData, output.blob.pbData + output.blob.cbData);
    // Only this direction puts plaintext in the Windows buffer; it is wiped before the guard frees
    // it.
    if (!protect) SecureZeroMemory(output.blob.pbData, output.blob.cbData);
    return result;
}

}  // namespace

std::optional<Bytes> protectData(const Bytes& data, const Bytes& entropy) { return call(true, data, entropy); }

std::optional<Bytes> unprotectData(const Bytes& blob, const Bytes& entropy) { return call(false, blob, entropy); }

}  // namespace qb::platform
