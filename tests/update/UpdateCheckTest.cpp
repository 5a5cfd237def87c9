// The maker's key is made for each run with libcrypto, which the Linux build has.
#if !defined(_WIN32)

#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane {
namespace {

// A maker of its own: an ECDSA P-256 key that signs as the maker does.
class TMaker {
public:
    TMaker() : FKey(EVP_EC_gen("P-256"), EVP_PKEY_free) {}

    std::string PublicKeyPem() const {
        const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
        PEM_write_bio_PUBKEY(bio.get(), FKey.get());
        char* data = nullptr;
        const auto size = BIO_get_mem_data(bio.get(), &data);
        return std::string(data, static_cast<std::size_t>(size));
    }

    std::string Sign(const std::string& bytes) const {
        const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                              EVP_MD_CTX_free);
        std::size_t size = 0;
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        EXPECT_EQ(EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, FKey.get()), 1);
        EXPECT_EQ(EVP_DigestSign(context.get(), nullptr, &size, data, bytes.size()), 1);
        std::string signature(size, '\0');
        EXPECT_EQ(EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()),
                                 &size, data, bytes.size()),
                  1);
        signature.resize(size);
        return signature;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> FKey;
};

// A server that answers every fetch at once with the whole body it holds for the address, as a
// client that knows no size would hand it on.
class TServedHttp final : public IUpdateHttp {
public:
    std::map<std::string, std::string> Bodies;
    std::vector<std::pair<std::string, std::size_t>> Asked;

    void Fetch(const std::string& url,
               std::function<void(const TEnd& end, std::string body)> done) override {
        done({}, Bodies[url]);
    }
    void FetchAtMost(const std::string& url, std::size_t maxBytes,
                     std::function<void(const TEnd& end, std::string body)> done) override {
        Asked.emplace_back(url, maxBytes);
        IUpdateHttp::FetchAtMost(url, maxBytes, std::move(done));
    }
    void Download(const std::string&, TDownloadHandlers handlers) override {
        handlers.Done({"not served"});
    }
    void Cancel() override {}
};

// A signed description and its signature are read only within a few kilobytes each: a server
// that sends more (or never ends) is not read, however good its signature.
TEST(UpdateCheckTest, TheDescriptionAndItsSignatureAreReadOnlyWithinTheirSizes) {
    const TMaker maker;
    const std::string lines = "Version:2.0.0.1\r\nDownloadUrl:https://k.test/KorvaneSetup.exe\r\n"
                              "Sha256:" +
                              std::string(64, 'a') + "\r\n";
    const auto padded = [&lines](std::size_t size) {
        return lines + "Note:" + std::string(size - lines.size() - 7, 'x') + "\r\n";
    };
    struct TCase {
        const char* Name;
        std::string Description;
        std::string SignatureTail; // after the signature's own bytes
        bool Read;
    };
    const TCase cases[] = {
        {"a description of the largest size", padded(kUpdateDescriptionMaxBytes), "", true},
        {"a description a byte larger", padded(kUpdateDescriptionMaxBytes + 1), "", false},
        {"a description of 10 MB", padded(10'000'000), "", false},
        {"a signature of 10 MB", lines, std::string(10'000'000, '\0'), false},
    };
    TUpdateSettings settings;
    settings.DescriptionUrl = "https://k.test/autoupdate.txt";
    settings.PublicKeyPem = maker.PublicKeyPem();
    settings.OwnVersion = "1.0.0.0";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TServedHttp http;
        http.Bodies[settings.DescriptionUrl] = c.Description;
        http.Bodies[settings.SignatureUrl()] = maker.Sign(c.Description) + c.SignatureTail;
        std::optional<std::optional<TUpdateDescription>> seen;
        FetchNewerVersion(http, settings, [&seen](auto description) { seen = description; });
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->has_value(), c.Read);
        // Asked of the client, which then stops receiving past them.
        const std::vector<std::pair<std::string, std::size_t>> asked{
            {settings.DescriptionUrl, kUpdateDescriptionMaxBytes},
            {settings.SignatureUrl(), kUpdateSignatureMaxBytes}};
        const bool signatureFetched = c.Description.size() <= kUpdateDescriptionMaxBytes;
        EXPECT_EQ(http.Asked, signatureFetched ? asked : decltype(asked){asked.front()});
    }
    EXPECT_LE(kUpdateDescriptionMaxBytes, 16U * 1024);
    EXPECT_LE(kUpdateSignatureMaxBytes, 16U * 1024);
}

} // namespace
} // namespace korvane

#endif
