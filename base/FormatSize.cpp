/*
 * Turns byte counts into text, choosing the unit by binary thresholds (1024 per step). Byte counts
 * and kilobytes are whole numbers; larger units go through Scaled, which rounds to two decimals in
 * integer arithmetic.
 */
#include "base/FormatSize.h"

#include <clocale>

namespace korvane {

namespace {

constexpr std::int64_t kKilo = 1024;
constexpr std::int64_t kMega = kKilo * 1024;
constexpr std::int64_t kGiga = kMega * 1024;
constexpr std::int64_t kTera = kGiga * 1024;

constexpr std::string_view kBlank = " ";

// The digits of a magnitude, grouped by three.
std::string GroupedDigits(std::uint64_t value, std::string_view group) {
    const auto digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Puts the separator before each group of three digits counted from the right; e.g.
        // "1234567" becomes "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += group;
        }
        out += digits[i];
    }
    return out;
}

// bytes / unit rounded half up to two decimals, without trailing zero decimals; exact for every
// 64-bit count.
std::string Scaled(std::int64_t bytes, std::int64_t unit, std::string_view separator,
                   std::string_view group) {
    const auto whole = static_cast<std::uint64_t>(bytes / unit);
    const auto rest = bytes % unit;
    // rest is below unit (at most 2^40), so rest * 100 fits in 64 bits and no floating point is
    // needed. Adding unit / 2 rounds half up.
    auto hundredths = static_cast<std::uint64_t>((rest * 100 + unit / 2) / unit);
    auto integral = whole;
    // Rounding can carry into the integer part. E.g. 2 MB minus 1 byte (2097151) gives whole 1 and
    // hundredths 100, printed as "2".
    if (hundredths == 100) {
        ++integral;
        hundredths = 0;
    }
    auto text = GroupedDigits(integral, group);
    if (hundredths > 0) {
        text += separator;
        text += static_cast<char>('0' + hundredths / 10);
        // A trailing zero decimal is dropped: 1.50 prints as "1.5", while 1.05 keeps both digits.
        if (hundredths % 10 != 0) {
            text += static_cast<char>('0' + hundredths % 10);
        }
    }
    return text;
}

} // namespace

std::string FormatGroupedNumber(std::int64_t value, std::string_view groupSeparator) {
    const auto magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return (value < 0 ? "-" : "") + GroupedDigits(magnitude, groupSeparator);
}

std::string FormatSize(std::int64_t bytes, std::string_view decimalSeparator,
                       std::string_view groupSeparator) {
    // Negative counts also land here because they are below kKilo, so they print with the " B"
    // suffix.
    if (bytes < kKilo) {
        return FormatGroupedNumber(bytes, groupSeparator) + " B";
    }
    if (bytes < kMega) {
        // Truncated, not rounded: 1535 bytes show as "1 KB".
        return GroupedDigits(static_cast<std::uint64_t>(bytes / kKilo), groupSeparator) + " KB";
    }
    if (bytes < kGiga) {
        return Scaled(bytes, kMega, decimalSeparator, groupSeparator) + " MB";
    }
    if (bytes < kTera) {
        return Scaled(bytes, kGiga, decimalSeparator, groupSeparator) + " GB";
    }
    return Scaled(bytes, kTera, decimalSeparator, groupSeparator) + " TB";
}

std::string FormatSize(std::int64_t bytes, std::string_view decimalSeparator) {
    return FormatSize(bytes, decimalSeparator, kBlank);
}

std::string FormatSize(std::int64_t bytes) {
    const auto* conventions = std::localeconv();
    const char* separator = conventions != nullptr ? conventions->decimal_point : nullptr;
    // Only the decimal point comes from the locale; digits are still grouped with a blank. Falls
    // back to "." when the locale gives no decimal point or an empty one.
    return FormatSize(bytes, separator != nullptr && *separator != '\0' ? separator : ".");
}

} // namespace korvane
