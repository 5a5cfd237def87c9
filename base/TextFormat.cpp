/*
 * Expands positional format strings. FormatText walks the format once, copying plain characters
 * and turning "%%" into "%". Each other "%" is parsed into a TSpecifier, and Render turns the
 * chosen value into text. Render checks that the value's kind fits the type letter, builds digits
 * with snprintf, then applies zero-fill and Pad's space fill. The only state kept between
 * specifiers is the index of the next value, and every error leaves through Fail.
 */
#include "base/TextFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace korvane {

namespace {

// Index picks the value; Width and Precision come from the format; Precision of -1 means none was
// given.
struct TSpecifier {
    std::size_t Index = 0;
    bool LeftAlign = false;
    int Width = 0;
    int Precision = -1;
    char Type = 's';
};

// Being noreturn lets Render's branches end here without a return value.
[[noreturn]] void Fail(std::string_view format) {
    throw ETextFormatError("Format '" + std::string(format) +
                           "' invalid or incompatible with argument");
}

// Reads a decimal number at format[pos]; -1 when there is none.
int ReadNumber(std::string_view format, std::size_t& pos) {
    int value = 0;
    const auto* begin = format.data() + pos;
    const auto [end, error] = std::from_chars(begin, format.data() + format.size(), value);
    if (error != std::errc{} || end == begin) {
        return -1;
    }
    pos += static_cast<std::size_t>(end - begin);
    return value;
}

std::string Pad(std::string text, const TSpecifier& specifier) {
    if (specifier.Width > 0 && text.size() < static_cast<std::size_t>(specifier.Width)) {
        const std::string fill(static_cast<std::size_t>(specifier.Width) - text.size(), ' ');
        // Width counts bytes, so a UTF-8 text with multi-byte characters ends up visually shorter.
        text = specifier.LeftAlign ? text + fill : fill + text;
    }
    return text;
}

std::string Render(const TSpecifier& specifier, const TFormatValue& value,
                   std::string_view format) {
    const auto& held = value.Value();
    char buffer[128];
    switch (specifier.Type) {
    case 's': {
        const auto* text = std::get_if<std::string>(&held);
        if (text == nullptr) {
            Fail(format);
        }
        // Precision truncates the text to that many bytes, before the padding.
        return Pad(specifier.Precision >= 0
                       ? text->substr(0, static_cast<std::size_t>(specifier.Precision))
                       : *text,
                   specifier);
    }
    case 'd':
    case 'u':
    case 'x': {
        std::string digits;
        // 'd' and 'u' both print an int64 with its sign; under 'x' it is reinterpreted as
        // unsigned, so -1 prints as FFFFFFFFFFFFFFFF.
        if (const auto* number = std::get_if<std::int64_t>(&held)) {
            if (specifier.Type == 'x') {
                std::snprintf(buffer, sizeof buffer, "%llX",
                              static_cast<unsigned long long>(*number));
            } else {
                std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(*number));
            }
        } else if (const auto* positive = std::get_if<std::uint64_t>(&held)) {
            std::snprintf(buffer, sizeof buffer, specifier.Type == 'x' ? "%llX" : "%llu",
                          static_cast<unsigned long long>(*positive));
        } else {
            Fail(format);
        }
        digits = buffer;
        const bool negative = !digits.empty() && digits[0] == '-';
        const auto body = negative ? digits.substr(1) : digits;
        // Zeros go after the sign: -42 with ".5" becomes "-00042", and a width of 8 then pads it
        // to "  -00042".
        if (specifier.Precision > 0 &&
            body.size() < static_cast<std::size_t>(specifier.Precision)) {
            digits = (negative ? "-" : "") +
                     std::string(static_cast<std::size_t>(specifier.Precision) - body.size(), '0') +
                     body;
        }
        return Pad(digits, specifier);
    }
    case 'f':
    case 'g': {
        double number = 0;
        if (const auto* real = std::get_if<double>(&held)) {
            number = *real;
        } else if (const auto* whole = std::get_if<std::int64_t>(&held)) {
            number = static_cast<double>(*whole);
        } else if (const auto* positive = std::get_if<std::uint64_t>(&held)) {
            number = static_cast<double>(*positive);
        } else {
            Fail(format);
        }
        if (specifier.Type == 'f') {
            std::snprintf(buffer, sizeof buffer, "%.*f",
                          specifier.Precision >= 0 ? specifier.Precision : 2, number);
        } else {
            std::snprintf(buffer, sizeof buffer, "%.*g",
                          specifier.Precision >= 0 ? specifier.Precision : 15, number);
        }
        return Pad(buffer, specifier);
    }
    default:
        Fail(format);
    }
}

} // namespace

std::string FormatText(std::string_view format, std::span<const TFormatValue> values) {
    std::string out;
    // Reserves a rough guess of 16 bytes per value on top of the format's own length.
    out.reserve(format.size() + 16 * values.size());
    std::size_t next = 0;
    std::size_t pos = 0;
    while (pos < format.size()) {
        const char c = format[pos++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (pos < format.size() && format[pos] == '%') {
            out += '%';
            ++pos;
            continue;
        }
        TSpecifier specifier;
        specifier.Index = next;
        const auto start = pos;
        // "%1:s" reads 1 and finds ':', so it names the value. In "%12s" no ':' follows, so pos
        // goes back and 12 is read again below as the width.
        const int number = ReadNumber(format, pos);
        if (number >= 0 && pos < format.size() && format[pos] == ':') {
            specifier.Index = static_cast<std::size_t>(number);
            ++pos;
        } else {
            pos = start;
        }
        if (pos < format.size() && format[pos] == '-') {
            specifier.LeftAlign = true;
            ++pos;
        }
        specifier.Width = std::max(ReadNumber(format, pos), 0);
        if (pos < format.size() && format[pos] == '.') {
            ++pos;
            specifier.Precision = ReadNumber(format, pos);
            if (specifier.Precision < 0) {
                Fail(format);
            }
        }
        if (pos >= format.size()) {
            Fail(format);
        }
        // Setting bit 0x20 lower-cases ASCII letters, so "%S" works as "%s" and "%X" as "%x".
        // Other characters fall to Render's default and fail.
        specifier.Type = static_cast<char>(format[pos] | 0x20);
        ++pos;
        if (specifier.Index >= values.size()) {
            Fail(format);
        }
        out += Render(specifier, values[specifier.Index], format);
        // "%1:s %s" therefore takes values 1 and then 2.
        next = specifier.Index + 1;
    }
    return out;
}

std::string FormatText(std::string_view format, std::initializer_list<TFormatValue> values) {
    // The span views the list's own storage, which lives until this call returns.
    return FormatText(format, std::span<const TFormatValue>(values.begin(), values.size()));
}

} // namespace korvane
