/*
 * Tests for update descriptions. They cover which version ParseUpdateDescription together with
 * IsNewerVersion offers, which address and digest are kept, and that ReadSignedDescription accepts
 * only the checked-in file with its own signature and key. A last test checks that TSha256Digest
 * gives the same digest fed in pieces as fed whole. Offered folds parsing and the version check
 * into one string, empty when nothing is offered, so each case is a single table row. The signed
 * fixtures are read from tests/data/update under the folder named by KORVANE_SOURCE_DIR.
 */
#include "update/UpdateDescription.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace korvane {
namespace {

// 64 hex digits, the length of a SHA-256 digest in hex, so a description built with it has a
// well-formed digest line.
constexpr const char* kDigest = "8ebefffc1c2d7bc25ac5b5031fb4b7058ad7bbbbdeadd4dafb1e01491683713a";

// Each ASCII character becomes itself followed by a zero byte, after the FF FE mark; "V" becomes
// 'V','\0'. This is only right for ASCII input.
std::string Utf16LeWithMark(std::string_view ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

struct TOfferCase {
    const char* Name;
    std::string File;
    // The running program's version, which the offered version must exceed.
    const char* OwnVersion;
    // The version offered, empty when nothing is.
    const char* Offered;
};

// Builds a well-formed description with CRLF line ends. The defaults give a usable address and
// digest, so a case changes only the part it tests.
std::string File(std::string_view version, std::string_view url = "https://k.test/Setup.exe",
                 std::string_view digest = kDigest) {
    return "Version:" + std::string(version) + "\r\nDownloadUrl:" + std::string(url) +
           "\r\nSha256:" + std::string(digest) + "\r\n";
}

// What the check offers: a usable file whose version is newer than ours.
std::string Offered(const std::string& file, const char* ownVersion) {
    const auto description = ParseUpdateDescription(file);
    // A failed parse and a version that is not newer both give "".
    return description && IsNewerVersion(description->Version, ownVersion) ? description->Version
                                                                           : "";
}

TEST(UpdateDescriptionTest, OffersOnlyAUsableNewerVersion) {
    // This digest line has a lower-case name, a blank after the colon and a bare LF ending.
    const std::string digestLine = std::string("sha256: ") + kDigest + "\n";
    const TOfferCase cases[] = {
        {"next revision", File("1.9.0.13"), "1.9.0.12", "1.9.0.13"},
        {"shorter but newer", File("1.10"), "1.9.0.12", "1.10"},
        {"major only", File("2"), "1.9.0.12", "2"},
        {"equal", File("1.9.0.12"), "1.9.0.12", ""},
        {"older", File("1.9.0.11"), "1.9.0.12", ""},
        {"shorter equal start", File("1.9"), "1.9.0.12", ""},
        {"extra component", File("1.9.0.12.1"), "1.9.0.12", ""},
        {"no version resource", File("1"), "0.0.0.0", "1"},
        {"no version resource, long", File("1.0.0.0"), "0.0.0.0", "1.0.0.0"},
        {"not a number", File("1.x"), "1.9.0.12", ""},
        {"decided before the junk", File("2.x"), "1.9.0.12", "2.x"},
        {"lower-case names",
         "version:1.9.0.13\ndownloadurl: https://k.test/Setup.exe\n" + digestLine, "1.9.0.12",
         "1.9.0.13"},
        {"blank before the colon",
         "Version : 1.9.0.13\nDownloadUrl:https://k.test/Setup.exe\n" + digestLine, "1.9.0.12", ""},
        {"first line counts", "Version:1.9.0.13\n" + File("3.0"), "1.9.0.12", "1.9.0.13"},
        {"values trimmed of blanks and controls", File("\t 1.9.0.13 \x01"), "1.9.0.12", "1.9.0.13"},
        {"other lines ignored", "Note: hello\n# comment\n" + File("1.9.0.13") + "Extra:1",
         "1.9.0.12", "1.9.0.13"},
        {"UTF-16 with its mark", Utf16LeWithMark(File("1.9.0.13")), "1.9.0.12", "1.9.0.13"},
        {"empty version", File(""), "0.0.0.0", ""},
        {"empty address", File("1.9.0.13", ""), "1.9.0.12", ""},
        {"no digest line", "Version:1.9.0.13\nDownloadUrl:https://k.test/Setup.exe\n", "1.9.0.12",
         ""},
        {"digest one digit short", File("1.9.0.13", "https://k.test/S.exe", kDigest + 1),
         "1.9.0.12", ""},
        {"digest not hex",
         File("1.9.0.13", "https://k.test/S.exe",
              "zzbefffc1c2d7bc25ac5b5031fb4b7058ad7bbbbdeadd4dafb1e01491683713a"),
         "1.9.0.12", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Offered(c.File, c.OwnVersion), c.Offered) << c.Name;
    }
}

TEST(UpdateDescriptionTest, KeepsTheAddressAndDigest) {
    // Only the blanks around the address are trimmed; the one inside it is kept.
    const auto description = ParseUpdateDescription(File("1.9.0.13", " https://k.test/a b.exe "));
    ASSERT_TRUE(description);
    EXPECT_EQ(description->DownloadUrl, "https://k.test/a b.exe");
    // Sha256 holds the 32 bytes parsed from the hex: kDigest's first pair gives byte 0 and its
    // last pair gives byte 31.
    EXPECT_EQ(description->Sha256[0], 0x8e);
    EXPECT_EQ(description->Sha256[31], 0x3a);
}

fs::path UpdateData() {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    // A missing variable is recorded as a failure, and "." is used instead so the later reads fail
    // rather than dereference null.
    EXPECT_NE(source, nullptr);
    return fs::path(source != nullptr ? source : ".") / "tests/data/update";
}

std::string ReadBytes(const fs::path& file) {
    // Binary mode keeps the bytes exactly as stored, which the signature check depends on.
    std::ifstream stream(file, std::ios::binary);
    EXPECT_TRUE(stream) << file;
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The fixtures were signed with scripts/sign-update.sh; the same bytes are checked on every system.
TEST(UpdateDescriptionTest, ReadsOnlyAFileTheMakerSigned) {
    const auto file = ReadBytes(UpdateData() / "autoupdate.txt");
    const auto signature = ReadBytes(UpdateData() / "autoupdate.txt.sig");
    const auto key = ReadBytes(UpdateData() / "test-public.pem");

    const auto description = ReadSignedDescription(file, signature, key);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->Version, "1.9.0.13");
    EXPECT_EQ(description->DownloadUrl, "https://www.korvane.com/files/KorvaneSetup.exe");
    platform::TSha256Digest installer;
    installer.Add("installer bytes\n");
    // The fixture's digest line must be the SHA-256 of exactly these bytes.
    EXPECT_EQ(description->Sha256, installer.Finish());

    auto altered = file;
    // Changes the first character of the first "13" in the file to '9'; one byte changes and the
    // length stays the same.
    altered[file.find("13")] = '9';
    auto flipped = signature;
    // Flips the lowest bit of the middle byte of the signature.
    flipped[flipped.size() / 2] ^= 0x01;
    // A signature must cover the exact bytes with nothing before or after, and it must be checked
    // with the maker's own key of the expected kind. An empty signature or key is refused as well.
    const struct {
        const char* Name;
        std::string File;
        std::string Signature;
        std::string Key;
    } refused[] = {
        {"one byte of the file changed", altered, signature, key},
        {"a line added", file + "Note:x\n", signature, key},
        {"no signature", file, "", key},
        {"one bit of the signature flipped", file, flipped, key},
        {"signature cut short", file, signature.substr(0, signature.size() - 1), key},
        {"signature with a byte more", file, signature + '\0', key},
        {"another maker's key", file, signature, ReadBytes(UpdateData() / "other-public.pem")},
        {"a key of another kind", file, signature, ReadBytes(UpdateData() / "ed25519-public.pem")},
        {"no key", file, signature, ""},
        {"the file as its own signature", file, file, key},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(ReadSignedDescription(c.File, c.Signature, c.Key)) << c.Name;
    }
}

TEST(UpdateDescriptionTest, DigestOfPiecesIsTheDigestOfTheWhole) {
    // FIPS 180-2's two-block example.
    const std::string text = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const platform::TSha256 expected = {0x24, 0x8d, 0x6a, 0x61, 0xd2, 0x06, 0x38, 0xb8,
                                        0xe5, 0xc0, 0x26, 0x93, 0x0c, 0x3e, 0x60, 0x39,
                                        0xa3, 0x3c, 0xe4, 0x59, 0x64, 0xff, 0x21, 0x67,
                                        0xf6, 0xec, 0xed, 0xd4, 0x19, 0xdb, 0x06, 0xc1};
    platform::TSha256Digest whole;
    whole.Add(text);
    EXPECT_EQ(whole.Finish(), expected);
    platform::TSha256Digest pieces;
    // The 56 bytes make 8 pieces of 7. Seven divides neither 4 nor 64, so the pieces cross word
    // and block boundaries inside the digest.
    for (std::size_t at = 0; at < text.size(); at += 7) {
        pieces.Add(std::string_view(text).substr(at, 7));
    }
    EXPECT_EQ(pieces.Finish(), expected);
}

} // namespace
} // namespace korvane
