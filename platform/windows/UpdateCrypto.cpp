/*
 * Checks ECDSA P-256 signatures over SHA-256 with Windows CNG and also offers a streaming SHA-256
 * digest. Verification turns the PEM public key into DER, takes the X and Y coordinates of a P-256
 * SubjectPublicKeyInfo, and packs them behind a BCRYPT_ECCKEY_BLOB header. It then turns the DER
 * signature into 64 raw bytes, hashes the data with TSha256Digest, and passes both to
 * BCryptVerifySignature. TAlgorithm, TKey and TState release their CNG handles on scope exit, and
 * any malformed input or CNG failure along the way makes verification return false.
 */
#include "platform/UpdateCrypto.h"

#include <windows.h>
#include <bcrypt.h>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>
#include <wincrypt.h>

namespace korvane::platform {

namespace {

using TBytes = std::vector<BYTE>;

bool Succeeded(NTSTATUS status) {
    // Any non-negative NTSTATUS counts as success, informational codes included.
    return status >= 0;
}

class TAlgorithm {
public:
    explicit TAlgorithm(LPCWSTR name) {
        // A failed open leaves Get() returning null, which every user checks before passing the
        // handle on.
        if (!Succeeded(BCryptOpenAlgorithmProvider(&FHandle, name, nullptr, 0))) {
            FHandle = nullptr;
        }
    }
    ~TAlgorithm() {
        if (FHandle != nullptr) {
            BCryptCloseAlgorithmProvider(FHandle, 0);
        }
    }
    TAlgorithm(const TAlgorithm&) = delete;
    TAlgorithm& operator=(const TAlgorithm&) = delete;
    BCRYPT_ALG_HANDLE Get() const { return FHandle; }

private:
    BCRYPT_ALG_HANDLE FHandle = nullptr;
};

class TKey {
public:
    ~TKey() {
        if (Handle != nullptr) {
            BCryptDestroyKey(Handle);
        }
    }
    BCRYPT_KEY_HANDLE Handle = nullptr;
};

struct TLocalFree {
    void operator()(void* memory) const { LocalFree(memory); }
};

// The DER of the PEM's base64 body.
std::optional<TBytes> PemToDer(std::string_view pem) {
    DWORD size = 0;
    const auto length = static_cast<DWORD>(pem.size());
    // The first call only measures the decoded size; the second fills the buffer and may report
    // fewer bytes, hence the resize. CRYPT_STRING_BASE64HEADER accepts the body between the PEM
    // header and footer lines.
    if (!CryptStringToBinaryA(pem.data(), length, CRYPT_STRING_BASE64HEADER, nullptr, &size,
                              nullptr, nullptr) ||
        size == 0) {
        return std::nullopt;
    }
    TBytes der(size);
    if (!CryptStringToBinaryA(pem.data(), length, CRYPT_STRING_BASE64HEADER, der.data(), &size,
                              nullptr, nullptr)) {
        return std::nullopt;
    }
    der.resize(size);
    return der;
}

// The uncompressed point (0x04, X, Y) of a P-256 SubjectPublicKeyInfo; empty for any other key.
std::optional<TBytes> P256Point(const TBytes& der) {
    static constexpr BYTE kP256Oid[] = {0x06, 0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};
    CERT_PUBLIC_KEY_INFO* info = nullptr;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, der.data(),
                             static_cast<DWORD>(der.size()), CRYPT_DECODE_ALLOC_FLAG, nullptr,
                             &info, &size)) {
        return std::nullopt;
    }
    // CRYPT_DECODE_ALLOC_FLAG made the decoder allocate info with LocalAlloc, so LocalFree
    // releases it on every return below.
    const std::unique_ptr<CERT_PUBLIC_KEY_INFO, TLocalFree> owner(info);
    const auto& parameters = info->Algorithm.Parameters;
    const auto& key = info->PublicKey;
    // The key must be an EC public key whose curve parameter matches kP256Oid byte for byte; any
    // other algorithm, curve or point encoding is refused.
    if (info->Algorithm.pszObjId == nullptr ||
        std::strcmp(info->Algorithm.pszObjId, szOID_ECC_PUBLIC_KEY) != 0 ||
        parameters.cbData != sizeof kP256Oid ||
        std::memcmp(parameters.pbData, kP256Oid, sizeof kP256Oid) != 0 || key.cbData != 65 ||
        key.pbData[0] != 0x04) {
        return std::nullopt;
    }
    return TBytes(key.pbData, key.pbData + key.cbData);
}

// Reads one DER element of the expected tag at pos; its contents, or nothing when malformed.
// Signatures are short, so only the one- and two-byte length forms occur.
std::optional<std::string_view> ReadDerElement(std::string_view der, std::size_t& pos,
                                               unsigned char tag) {
    // The check needs the tag byte and the first length byte.
    if (pos + 2 > der.size() || static_cast<unsigned char>(der[pos]) != tag) {
        return std::nullopt;
    }
    std::size_t length = static_cast<unsigned char>(der[pos + 1]);
    pos += 2;
    // 0x81 means the real length sits in the next byte, for example 30 81 88 gives 136 content
    // bytes. Longer length forms are refused.
    if (length == 0x81) {
        if (pos >= der.size()) {
            return std::nullopt;
        }
        length = static_cast<unsigned char>(der[pos++]);
    } else if (length > 0x80) {
        return std::nullopt;
    }
    // pos never exceeds der.size() here, so the subtraction cannot wrap.
    if (length > der.size() - pos) {
        return std::nullopt;
    }
    const auto contents = der.substr(pos, length);
    pos += length;
    return contents;
}

// CNG takes the signature as r and s, each 32 big-endian bytes; openssl writes the DER sequence
// of two integers.
std::optional<TBytes> RawSignature(std::string_view der) {
    std::size_t pos = 0;
    const auto sequence = ReadDerElement(der, pos, 0x30);
    // Trailing bytes after the sequence make the whole signature invalid.
    if (!sequence || pos != der.size()) {
        return std::nullopt;
    }
    TBytes raw(64, 0);
    std::size_t inner = 0;
    for (int half = 0; half < 2; ++half) {
        auto number = ReadDerElement(*sequence, inner, 0x02);
        // An empty INTEGER, or one whose top bit is set (a negative number), cannot be r or s.
        if (!number || number->empty() || (static_cast<unsigned char>(number->front()) & 0x80)) {
            return std::nullopt;
        }
        // DER adds a zero byte before a value whose top bit is set, so a 33-byte 00 xx… integer
        // shrinks to 32 bytes here; anything still longer than 32 bytes is refused.
        while (number->size() > 1 && number->front() == '\0') {
            number->remove_prefix(1);
        }
        if (number->size() > 32) {
            return std::nullopt;
        }
        // Values are right-aligned in their 32-byte half, so a 31-byte s lands at raw[33..63] with
        // raw[32] left at zero.
        std::memcpy(raw.data() + half * 32 + (32 - number->size()), number->data(), number->size());
    }
    // Extra elements inside the sequence after r and s are refused.
    if (inner != sequence->size()) {
        return std::nullopt;
    }
    return raw;
}

} // namespace

struct TSha256Digest::TState {
    // Algorithm is constructed before the hash and outlives it, because the destructor body frees
    // Hash before the members are destroyed, so the provider is closed last.
    TAlgorithm Algorithm{BCRYPT_SHA256_ALGORITHM};
    BCRYPT_HASH_HANDLE Hash = nullptr;
    ~TState() {
        if (Hash != nullptr) {
            BCryptDestroyHash(Hash);
        }
    }
};

TSha256Digest::TSha256Digest() : FState(std::make_unique<TState>()) {
    if (FState->Algorithm.Get() == nullptr ||
        !Succeeded(
            BCryptCreateHash(FState->Algorithm.Get(), &FState->Hash, nullptr, 0, nullptr, 0, 0))) {
        throw std::runtime_error("SHA-256 is not available");
    }
}

TSha256Digest::~TSha256Digest() = default;

// Call Add any number of times and then Finish once; each call feeds the same CNG hash object held
// in FState.
void TSha256Digest::Add(std::string_view data) {
    // CNG takes at most 4 GB a call.
    while (!data.empty()) {
        // Pieces of 1 GiB stay well under the ULONG length that BCryptHashData accepts.
        const auto piece = data.substr(0, 1u << 30);
        auto* bytes = reinterpret_cast<PUCHAR>(const_cast<char*>(piece.data()));
        if (!Succeeded(BCryptHashData(FState->Hash, bytes, static_cast<ULONG>(piece.size()), 0))) {
            throw std::runtime_error("SHA-256 failed");
        }
        data.remove_prefix(piece.size());
    }
}

TSha256 TSha256Digest::Finish() {
    TSha256 digest{};
    if (!Succeeded(BCryptFinishHash(FState->Hash, digest.data(), digest.size(), 0))) {
        throw std::runtime_error("SHA-256 failed");
    }
    return digest;
}

bool VerifyEcdsaP256Sha256(std::string_view data, std::string_view derSignature,
                           std::string_view publicKeyPem) {
    const auto der = PemToDer(publicKeyPem);
    const auto point = der ? P256Point(*der) : std::nullopt;
    const auto signature = RawSignature(derSignature);
    if (!point || !signature) {
        return false;
    }
    // The blob is the header followed by X and Y; the point's leading 0x04 byte is skipped by the
    // +1 below.
    TBytes blob(sizeof(BCRYPT_ECCKEY_BLOB) + 64);
    // The 32 is the byte length of one coordinate.
    BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
    std::memcpy(blob.data(), &header, sizeof header);
    std::memcpy(blob.data() + sizeof header, point->data() + 1, 64);
    TAlgorithm ecdsa(BCRYPT_ECDSA_P256_ALGORITHM);
    TKey key;
    if (ecdsa.Get() == nullptr ||
        !Succeeded(BCryptImportKeyPair(ecdsa.Get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, &key.Handle,
                                       blob.data(), static_cast<ULONG>(blob.size()), 0))) {
        return false;
    }
    TSha256 digest{};
    // Hashing failures throw runtime_error, which is turned into a plain false here like every
    // other failure.
    try {
        TSha256Digest hash;
        hash.Add(data);
        digest = hash.Finish();
    } catch (const std::runtime_error&) {
        return false;
    }
    // The signature is copied because *signature is const, while BCryptVerifySignature takes a
    // writable pointer.
    auto signatureBytes = *signature;
    return Succeeded(BCryptVerifySignature(key.Handle, nullptr, digest.data(), digest.size(),
                                           signatureBytes.data(),
                                           static_cast<ULONG>(signatureBytes.size()), 0));
}

} // namespace korvane::platform
