#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Conversions between the program's UTF-8 texts, UTF-16 and native paths. Malformed input never
// throws: each bad sequence becomes U+FFFD.
namespace korvane {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// Appends one code point, which the caller has checked, as UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// The code point that starts at units[at] and the units it takes: two for a surrogate pair, one
// otherwise. A surrogate without its partner comes back as itself, marked Lone, for the caller
// to replace or escape.
struct TUtf16Step {
    char32_t CodePoint = 0;
    std::size_t Length = 1;
    bool Lone = false;
};
TUtf16Step NextUtf16(std::u16string_view units, std::size_t at);

std::filesystem::path PathFromUtf8(std::string_view text);
// The path as UTF-8 text for showing; names that are not valid text show replacement characters.
std::string PathToUtf8(const std::filesystem::path& path);

} // namespace korvane
