/*
 * Converts between UTF-8, UTF-16 and native paths without failing on bad input: invalid UTF-8 and
 * unpaired surrogates each become U+FFFD. DecodeUtf8 and NextUtf16 step through their input one
 * code point at a time. AppendUtf8 and the surrogate arithmetic in Utf8ToUtf16 encode. The path
 * functions chain these, so on Linux PathToUtf8 passes the bytes through both directions and
 * invalid sequences are replaced.
 */
#include "base/TextEncoding.h"

#include <cstdint>

namespace korvane {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[pos], advancing pos; malformed or overlong sequences and
// surrogates give U+FFFD and consume one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // The lead byte's high bits give the sequence length and the bits it contributes. Continuation
    // bytes (10xxxxxx) and leads from 0xF8 up fall to the else branch.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    // A sequence cut off by the end of the text is replaced, consuming only the lead byte, so the
    // bytes after it are decoded afresh.
    if (pos + length > text.size()) {
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // minimum rejects overlong forms: C0 80 decodes to 0, below 0x80. The range check also rejects
    // leads F5 to F7, whose values exceed 0x10FFFF.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += length;
    return code;
}

} // namespace

void AppendUtf8(std::string& out, char32_t code) {
    // Chooses one to four bytes by the code point's size; e.g. U+20AC, below 0x10000, becomes E2
    // 82 AC.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // UTF-16 never needs more units than the UTF-8 text has bytes, so one reservation of
    // text.size() suffices.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t code = DecodeUtf8(text, pos);
        // Code points above 0xFFFF become a surrogate pair; e.g. U+1F600 gives D83D DE00.
        if (code >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

TUtf16Step NextUtf16(std::u16string_view units, std::size_t at) {
    const char32_t unit = units[at];
    // A high surrogate counts as a pair only when a low one follows. A lone half is returned as it
    // is, with length 1 and Lone set.
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < units.size() && units[at + 1] >= 0xDC00 &&
        units[at + 1] <= 0xDFFF) {
        return {0x10000 + ((unit - 0xD800) << 10) + (units[at + 1] - 0xDC00), 2, false};
    }
    return {unit, 1, unit >= 0xD800 && unit <= 0xDFFF};
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto step = NextUtf16(text, i);
        AppendUtf8(out, step.Lone ? kReplacement : step.CodePoint);
        i += step.Length;
    }
    return out;
}

std::filesystem::path PathFromUtf8(std::string_view text) {
#ifdef _WIN32
    // Windows paths are UTF-16, so the text is decoded and widened unit by unit into a wstring.
    const auto wide = Utf8ToUtf16(text);
    return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
#else
    return std::filesystem::path(std::string(text));
#endif
}

std::string PathToUtf8(const std::filesystem::path& path) {
#ifdef _WIN32
    const auto& native = path.native();
    return Utf16ToUtf8(std::u16string(native.begin(), native.end()));
#else
    // The round trip through UTF-16 replaces bytes that are not valid UTF-8 with U+FFFD, so the
    // result is valid UTF-8 even when the file name is not.
    return Utf16ToUtf8(Utf8ToUtf16(path.native()));
#endif
}

} // namespace korvane
