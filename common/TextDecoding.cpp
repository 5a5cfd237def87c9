/*
 * Turns raw file bytes into UTF-8 lines: DecodeTextBytes tries the byte-order marks through
 * DecodeMarkedTextBytes, which hands UTF-16 to DecodeUtf16Bytes, else falls back to the platform's
 * 8-bit conversion, and SplitTextLines then cuts the result.
 */
#include "common/TextDecoding.h"

#include "base/TextEncoding.h"
#include "platform/AnsiText.h"

#include <cstdint>
#include <utility>

namespace korvane {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

} // namespace

std::string DecodeUtf16Bytes(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    // One unit per byte pair, plus room for the replacement an odd byte adds.
    units.reserve(bytes.size() / 2 + 1);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<std::uint8_t>(bytes[i]);
        const auto second = static_cast<std::uint8_t>(bytes[i + 1]);
        // Example: the pair 0x41 0x00 gives unit 0x0041 in little-endian order and 0x4100 in
        // big-endian.
        units += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    // A lone trailing byte is half a character: it reads as a replacement character.
    if (bytes.size() % 2 != 0) {
        units += u'\xFFFD';
    }
    return Utf16ToUtf8(units);
}

std::optional<std::string> DecodeMarkedTextBytes(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Bom)) {
        return std::string(bytes.substr(kUtf8Bom.size()));
    }
    if (bytes.starts_with(kUtf16LeBom)) {
        return DecodeUtf16Bytes(bytes.substr(kUtf16LeBom.size()), false);
    }
    if (bytes.starts_with(kUtf16BeBom)) {
        return DecodeUtf16Bytes(bytes.substr(kUtf16BeBom.size()), true);
    }
    return std::nullopt;
}

std::string DecodeTextBytes(std::string_view bytes) {
    if (auto text = DecodeMarkedTextBytes(bytes)) {
        return std::move(*text);
    }
    return platform::AnsiToUtf8(bytes);
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Empty text gives no lines; the loop ends once start reaches the end, so a final break adds
    // no empty line, while "a\n\nb" keeps its blank middle line.
    while (start < text.size()) {
        const auto end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        // Only CR followed by LF counts as one break; LF then CR counts as two.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') {
            ++start;
        }
    }
    return lines;
}

} // namespace korvane
