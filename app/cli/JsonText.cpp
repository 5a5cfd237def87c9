/*
 * Writes text as quoted JSON strings. For byte input, AppendJsonAscii takes what it can, valid
 * UTF-8 sequences are copied as they are, and every other byte becomes one escape. UTF-16 input is
 * decoded with NextUtf16 and written as UTF-8, with lone surrogates escaped. AppendJsonNative
 * picks the byte or UTF-16 path by the size of the native character.
 */
#include "app/cli/JsonText.h"

#include "base/JsonEscape.h"
#include "base/TextEncoding.h"

#include <cstdint>

namespace korvane::cli {

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at the start of text, 0 when there is none. Overlong forms,
// encoded surrogates and code points above U+10FFFF are not valid.
std::size_t ValidSequenceLength(std::string_view text) {
    // Reads text[0] unchecked, so callers must pass a non-empty view.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // The lead byte fixes the length and the allowed range of the second byte. After E0 only
    // A0..BF excludes overlong forms, after ED only 80..9F excludes surrogates, after F0 90..BF is
    // required, and after F4 80..8F keeps code points at or below U+10FFFF. C0, C1 and F5 and
    // above are never leads.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    const auto second = static_cast<unsigned char>(text[1]);
    if (second < low || second > high) {
        return 0;
    }
    // Bytes after the second only need to be continuation bytes.
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
            return 0;
        }
    }
    return length;
}

} // namespace

void AppendJsonString(std::string& out, std::string_view bytes) {
    out += '"';
    while (!bytes.empty()) {
        const auto byte = static_cast<unsigned char>(bytes[0]);
        if (AppendJsonAscii(out, byte)) {
            bytes.remove_prefix(1);
            continue;
        }
        const std::size_t length = ValidSequenceLength(bytes);
        if (length == 0) {
            // Example: a stray 0xE9 becomes the escape of 0xDC00 + 0xE9 = 0xDCE9, one escape for
            // each bad byte.
            AppendJsonUnitEscape(out, 0xDC00 + byte);
            bytes.remove_prefix(1);
            continue;
        }
        out.append(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    out += '"';
}

void AppendJsonString(std::string& out, std::u16string_view units) {
    out += '"';
    for (std::size_t i = 0; i < units.size();) {
        const auto step = NextUtf16(units, i);
        i += step.Length;
        if (AppendJsonAscii(out, step.CodePoint)) {
            continue;
        }
        if (step.Lone) {
            AppendJsonUnitEscape(out, step.CodePoint);
        } else {
            AppendUtf8(out, step.CodePoint);
        }
    }
    out += '"';
}

void AppendJsonNative(std::string& out, TNativeStringView text) {
    if constexpr (sizeof(TNativeChar) == 1) {
        AppendJsonString(out,
                         std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    } else {
        // Copies element by element into a u16string because the native character type need not be
        // char16_t itself.
        AppendJsonString(out, std::u16string(text.begin(), text.end()));
    }
}

} // namespace korvane::cli
