#include "platform/signature_verification.h"

#include "platform/win32/win32_support.h"

#include <bcrypt.h>

#include <cstring>

namespace qb::platform {

namespace {

using OpenFunction = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
using CloseFunction = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, ULONG);
using ImportFunction = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, BCRYPT_KEY_HANDLE, LPCWSTR, BCRYPT_KEY_HANDLE*, PUCHAR,
                                         ULONG, ULONG);
using DestroyFunction = NTSTATUS(WINAPI*)(BCRYPT_KEY_HANDLE);
using VerifyFunction = NTSTATUS(WINAPI*)(BCRYPT_KEY_HANDLE, VOID*, PUCHAR, ULONG, PUCHAR, ULONG, ULONG);

constexpr ULONG kCoordinate = 32;

// The bcrypt functions, looked up by name at their first use.
struct Cng {
    OpenFunction open = win32::systemFunction<OpenFunction>(L"bcrypt.dll", "BCryptOpenAlgorithmProvider");
    CloseFunction close = win32::systemFunction<CloseFunction>(L"bcrypt.dll", "BCryptCloseAlgorithmProvider");
    ImportFunction importKeyPair = win32::systemFunction<ImportFunction>(L"bcrypt.dll", "BCryptImportKeyPair");
    DestroyFunction destroyKey = win32::systemFunction<DestroyFunction>(L"bcrypt.dll", "BCryptDestroyKey");
    VerifyFunction verify = win32::systemFunction<VerifyFunction>(L"bcrypt.dll", "BCryptVerifySignature");
};

// The public key imported from its ECCPUBLICBLOB (magic, key length, X, Y); the provider is closed right after
// the import whatever its outcome, the key destroyed with this object. Null when CNG refused either step.
class ImportedKey {
public:
    ImportedKey(const Cng& cng, const Bytes& publicKey) : _cng(cng) {
        Bytes blob(sizeof(BCRYPT_ECCKEY_BLOB) + publicKey.size());
        const BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, kCoordinate};
        std::memcpy(blob.data(), &header, sizeof header);
        std::memcpy(blob.data() + sizeof header, publicKey.data(), publicKey.size());
        BCRYPT_ALG_HANDLE algorithm = nullptr;
        if (cng.open(&algorithm, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) != 0) return;
        if (cng.importKeyPair(algorithm, nullptr, BCRYPT_ECCPUBLIC_BLOB, &_key, blob.data(),
                              static_cast<ULONG>(blob.size()), 0) != 0)
            _key = nullptr;
        cng.close(algorithm, 0);
    }
    ~ImportedKey() {
        if (_key) _cng.destroyKey(_key);
    }
    ImportedKey(const ImportedKey&) = delete;
    ImportedKey& operator=(const ImportedKey&) = delete;
    BCRYPT_KEY_HANDLE handle() const { return _key; }

private:
    const Cng& _cng;
    BCRYPT_KEY_HANDLE _key = nullptr;
};

}  // namespace

bool verifyP256Signature(const Bytes& publicKey, const Bytes& digest, const Bytes& signature) noexcept {
    if (publicKey.size() != 2 * kCoordinate || digest.size() != 32 || signature.size() != 2 * kCoordinate) return false;
    try {
        static const Cng cng;
        const ImportedKey key(cng, publicKey);
        if (!key.handle()) return false;
        // CNG takes non-const buffers; it is handed copies that live only for the call.
        Bytes digestCopy = digest;
        Bytes signatureCopy = signature;
        return cng.verify(key.handle(), nullptr, digestCopy.data(), static_cast<ULONG>(digestCopy.size()),
                          signatureCopy.data(), static_cast<ULONG>(signatureCopy.size()), 0) == 0;
    } catch (...) {
        return false;  // bcrypt.dll or one of its functions is missing
    }
}

}  // namespace qb::platform
