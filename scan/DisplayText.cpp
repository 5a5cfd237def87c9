/*
 * Turns native file names into UTF-8 for display and shortens long display texts. On single-byte
 * platforms DisplayText copies each valid UTF-8 sequence and replaces each bad byte; on wide-char
 * platforms it encodes UTF-16 units, pairing surrogates. ShortenText counts code points by their
 * lead bytes.
 */
#include "scan/DisplayText.h"

#include "base/TextEncoding.h"

#include <cstdint>

namespace korvane {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at the start of `text`, 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    // Lead bytes C0, C1 and F5 to FF fall through to 0: C0 and C1 could only start overlong
    // two-byte forms, and F5 and up would exceed U+10FFFF.
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // E0 80 80 decodes to 0 in three bytes and is overlong; ED A0 80 gives a surrogate and F4 90
    // 80 80 gives 0x110000, both rejected.
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    const bool invalid = (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF;
    return overlong || invalid ? 0 : length;
}

std::string FromUtf8Bytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const auto length = Utf8SequenceLength(bytes);
        if (length == 0) {
            // Only one byte is skipped, so the overlong E0 80 80 becomes three replacements: the
            // following 80 bytes are not lead bytes either.
            out += kReplacement;
            bytes.remove_prefix(1);
        } else {
            out += bytes.substr(0, length);
            bytes.remove_prefix(length);
        }
    }
    return out;
}

[[maybe_unused]] std::string FromUtf16(std::basic_string_view<wchar_t> text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The mask keeps 16 bits whatever the width of wchar_t.
        const auto unit = static_cast<std::uint32_t>(text[i]) & 0xFFFF;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            const auto low = static_cast<std::uint32_t>(text[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            out += kReplacement;
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

} // namespace

std::string DisplayText(TNativeStringView name) {
    if constexpr (sizeof(TNativeChar) == 1) {
        return FromUtf8Bytes(
            std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
    } else {
        return FromUtf16(std::basic_string_view<wchar_t>(
            reinterpret_cast<const wchar_t*>(name.data()), name.size()));
    }
}

std::string ShortenText(std::string_view utf8, std::size_t longest, std::size_t keep) {
    std::size_t characters = 0;
    std::size_t keepBytes = utf8.size();
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // A byte that is not 10xxxxxx starts a code point; keepBytes records where code point
        // number keep starts, and it stays the full size when there are no more than keep of them.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            if (characters == keep) {
                keepBytes = i;
            }
            ++characters;
        }
    }
    if (characters <= longest) {
        return std::string(utf8);
    }
    // "abcdef" with longest 4 and keep 3 gives "abc...".
    return std::string(utf8.substr(0, keepBytes)) + "...";
}

} // namespace korvane
