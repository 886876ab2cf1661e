#include "platform/signature_verification.h"

#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>

namespace qb::platform {

namespace {

constexpr std::size_t kCoordinate = 32;

template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* value) const { Free(value); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Context = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using Signature = std::unique_ptr<ECDSA_SIG, Deleter<ECDSA_SIG, ECDSA_SIG_free>>;
using Number = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

// The key from the uncompressed point 0x04 || X || Y on prime256v1; the library refuses a point off the curve.
Key importKey(const Bytes& publicKey) {
    Bytes point(1 + 2 * kCoordinate);
    point[0] = 0x04;
    std::copy(publicKey.begin(), publicKey.end(), point.begin() + 1);
    char group[] = "prime256v1";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
                           OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()),
                           OSSL_PARAM_construct_end()};
    const Context context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params) != 1)
        return nullptr;
    return Key(key);
}

// The raw r || s as the DER ECDSA-Sig-Value the library verifies; empty when it cannot be built.
Bytes derSignature(const Bytes& signature) {
    Number r(BN_bin2bn(signature.data(), kCoordinate, nullptr));
    Number s(BN_bin2bn(signature.data() + kCoordinate, kCoordinate, nullptr));
    const Signature value(ECDSA_SIG_new());
    if (!r || !s || !value || ECDSA_SIG_set0(value.get(), r.get(), s.get()) != 1) return {};
    r.release();  // owned by value from here
    s.release();
    const int length = i2d_ECDSA_SIG(value.get(), nullptr);
    if (length <= 0) return {};
    Bytes der(static_cast<std::size_t>(length));
    unsigned char* out = der.data();
    if (i2d_ECDSA_SIG(value.get(), &out) != length) return {};
    return der;
}

}  // namespace

bool verifyP256Signature(const Bytes& publicKey, const Bytes& digest, const Bytes& signature) noexcept {
    if (publicKey.size() != 2 * kCoordinate || digest.size() != 32 || signature.size() != 2 * kCoordinate) return false;
    bool verified = false;
    try {
        const Key key = importKey(publicKey);
        const Bytes der = key ? derSignature(signature) : Bytes{};
        const Context context(key && !der.empty() ? EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr) : nullptr);
        verified = context && EVP_PKEY_verify_init(context.get()) == 1 &&
                   EVP_PKEY_verify(context.get(), der.data(), der.size(), digest.data(), digest.size()) == 1;
    } catch (...) {
        verified = false;  // only an allocation can throw here
    }
    // A refusal leaves its reasons on the thread's error queue; nobody reads them.
    ERR_clear_error();
    return verified;
}

}  // namespace qb::platform
