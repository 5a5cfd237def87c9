/*
 * Reads the signed update description. The signature is checked over the raw bytes first; then the
 * text is decoded, split into lines and searched for three named values, of which the digest must
 * be two hex digits per byte. IsNewerVersion compares dotted versions numerically, one component
 * from each side at a time.
 */
#include "update/UpdateDescription.h"

#include "common/TextDecoding.h"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace korvane {

namespace {

// Every byte up to and including the space (tab, CR and LF among them), and DEL; bytes of 0x80 and
// above are kept.
bool IsBlankOrControl(unsigned char c) {
    return c <= 0x20 || c == 0x7F;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlankOrControl(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlankOrControl(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<platform::TSha256> ParseDigest(std::string_view hex) {
    platform::TSha256 digest{};
    // Any other length, the empty value included, is refused.
    if (hex.size() != digest.size() * 2) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const auto pair = hex.substr(i * 2, 2);
        // Checked first because from_chars would otherwise take the leading digit of a pair such
        // as "7z" without error; "1f" gives 31.
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
            !std::isxdigit(static_cast<unsigned char>(pair[1]))) {
            return std::nullopt;
        }
        std::from_chars(pair.data(), pair.data() + 2, digest[i], 16);
    }
    return digest;
}

// The next component of a dotted version, consumed with its separator; empty past the end.
std::string_view NextComponent(std::string_view& version) {
    const auto dot = version.find('.');
    const auto component = version.substr(0, dot);
    // Example: "2.10" yields "2" and leaves "10"; "10" yields itself and leaves nothing, after
    // which every call yields an empty component.
    version.remove_prefix(dot == std::string_view::npos ? version.size() : dot + 1);
    return component;
}

std::optional<std::int64_t> ComponentNumber(std::string_view component) {
    std::int64_t number = 0;
    const auto* end = component.data() + component.size();
    const auto [stop, error] = std::from_chars(component.data(), end, number);
    // Empty, out of range or with anything after the digits ("3b") is no number; "07" is 7.
    if (component.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return number;
}

} // namespace

std::optional<TUpdateDescription> ParseUpdateDescription(std::string_view bytes) {
    std::optional<std::string> version;
    std::optional<std::string> downloadUrl;
    std::optional<std::string> sha256;
    for (const auto& line : SplitTextLines(DecodeTextBytes(bytes))) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const std::string_view name(line.data(), colon);
        // The name is taken untrimmed; only the value is trimmed.
        const auto value = std::string(Trimmed(std::string_view(line).substr(colon + 1)));
        for (auto& [field, fieldName] :
             {std::pair{&version, "Version"}, std::pair{&downloadUrl, "DownloadUrl"},
              std::pair{&sha256, "Sha256"}}) {
            // !*field keeps the first line for each name, so a later duplicate never replaces it.
            if (!*field && EqualsIgnoringCase(name, fieldName)) {
                *field = value;
            }
        }
    }
    // An empty Sha256 is left to ParseDigest, which refuses it by its length.
    if (!version || version->empty() || !downloadUrl || downloadUrl->empty() || !sha256) {
        return std::nullopt;
    }
    const auto digest = ParseDigest(*sha256);
    if (!digest) {
        return std::nullopt;
    }
    return TUpdateDescription{*version, *downloadUrl, *digest};
}

bool IsNewerVersion(std::string_view serverVersion, std::string_view ownVersion) {
    // Ends because each call consumes a component, and an exhausted version yields an empty one,
    // which is no number. Example: "2.1" against "2.0.5" is equal at 2, then 1 > 0, so true; "2.0"
    // against "2.0" runs out on both sides and gives false.
    for (;;) {
        const auto server = ComponentNumber(NextComponent(serverVersion));
        const auto own = ComponentNumber(NextComponent(ownVersion));
        if (!server || !own || *server < *own) {
            return false;
        }
        if (*server > *own) {
            return true;
        }
    }
}

std::optional<TUpdateDescription> ReadSignedDescription(std::string_view bytes,
                                                        std::string_view signature,
                                                        std::string_view publicKeyPem) {
    if (!platform::VerifyEcdsaP256Sha256(bytes, signature, publicKeyPem)) {
        return std::nullopt;
    }
    return ParseUpdateDescription(bytes);
}

} // namespace korvane
