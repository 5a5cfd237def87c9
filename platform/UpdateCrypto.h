#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

// The two checks an update rests on, done by the system's own cryptography (libcrypto on Linux,
// CNG on Windows): the maker's signature over the description file and the installer's digest.
namespace korvane::platform {

using TSha256 = std::array<std::uint8_t, 32>;

// SHA-256 over data handed in pieces, so a download is hashed as it arrives.
class TSha256Digest {
public:
    TSha256Digest();
    ~TSha256Digest();
    TSha256Digest(const TSha256Digest&) = delete;
    TSha256Digest& operator=(const TSha256Digest&) = delete;

    void Add(std::string_view data);
    // The digest of everything added; the object cannot take more afterwards.
    TSha256 Finish();

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

// True only when derSignature is a valid ECDSA P-256 signature (the DER form openssl writes) over
// the SHA-256 of data, made with the private half of the public key given as PEM
// (SubjectPublicKeyInfo, "BEGIN PUBLIC KEY"). Anything unreadable answers false.
bool VerifyEcdsaP256Sha256(std::string_view data, std::string_view derSignature,
                           std::string_view publicKeyPem);

} // namespace korvane::platform
