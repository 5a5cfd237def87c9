/*
 * Provides SHA-256 hashing and ECDSA P-256 signature checks through OpenSSL's EVP interface.
 * TSha256Digest keeps one digest context behind a pointer to its state: the constructor sets it
 * up, Add feeds it and Finish reads it out, and any OpenSSL failure throws. VerifyEcdsaP256Sha256
 * reads a PEM public key, accepts it only on P-256, and checks a DER signature over the data. It
 * returns false instead of throwing.
 */
#include "platform/UpdateCrypto.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <stdexcept>

namespace korvane::platform {

namespace {

// These deleters let unique_ptr free each OpenSSL object on every return path.
struct TBioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct TKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct TMdContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using TMdContext = std::unique_ptr<EVP_MD_CTX, TMdContextFree>;

// Only a P-256 key counts: a key of another curve or kind is not the maker's.
bool IsP256(EVP_PKEY* key) {
    char group[64] = {};
    size_t length = 0;
    // OpenSSL names the P-256 curve "prime256v1", so only an EC key with that group passes.
    return EVP_PKEY_is_a(key, "EC") == 1 &&
           EVP_PKEY_get_group_name(key, group, sizeof group, &length) == 1 &&
           std::string_view(group, length) == "prime256v1";
}

} // namespace

struct TSha256Digest::TState {
    TMdContext Context{EVP_MD_CTX_new()};
};

TSha256Digest::TSha256Digest() : FState(std::make_unique<TState>()) {
    if (!FState->Context || EVP_DigestInit_ex(FState->Context.get(), EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is not available");
    }
}

TSha256Digest::~TSha256Digest() = default;

void TSha256Digest::Add(std::string_view data) {
    if (EVP_DigestUpdate(FState->Context.get(), data.data(), data.size()) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
}

TSha256 TSha256Digest::Finish() {
    TSha256 digest{};
    unsigned length = 0;
    // The length is checked against the 32-byte array, so a digest of any other size fails.
    if (EVP_DigestFinal_ex(FState->Context.get(), digest.data(), &length) != 1 ||
        length != digest.size()) {
        throw std::runtime_error("SHA-256 failed");
    }
    return digest;
}

bool VerifyEcdsaP256Sha256(std::string_view data, std::string_view derSignature,
                           std::string_view publicKeyPem) {
    // An empty signature is refused before any OpenSSL work.
    if (derSignature.empty()) {
        return false;
    }
    // A rejected key or signature leaves its reasons queued; they must not reach later calls.
    struct TClearErrors {
        ~TClearErrors() { ERR_clear_error(); }
    } clearErrors;
    std::unique_ptr<BIO, TBioFree> bio(
        BIO_new_mem_buf(publicKeyPem.data(), static_cast<int>(publicKeyPem.size())));
    if (!bio) {
        return false;
    }
    std::unique_ptr<EVP_PKEY, TKeyFree> key(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || !IsP256(key.get())) {
        return false;
    }
    TMdContext context(EVP_MD_CTX_new());
    if (!context ||
        EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        return false;
    }
    // EVP_DigestVerify returns 1 only for a valid signature; a mismatch gives 0 and malformed
    // input a negative value, and both become false here.
    return EVP_DigestVerify(context.get(),
                            reinterpret_cast<const unsigned char*>(derSignature.data()),
                            derSignature.size(),
                            reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

} // namespace korvane::platform
