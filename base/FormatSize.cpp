#include "base/FormatSize.h"

#include <clocale>

namespace korvane {

namespace {

constexpr std::int64_t kKilo = 1024;
constexpr std::int64_t kMega = kKilo * 1024;
constexpr std::int64_t kGiga = kMega * 1024;
constexpr std::int64_t kTera = kGiga * 1024;

// The digits of a magnitude, grouped by three with one blank.
std::string GroupedDigits(std::uint64_t value) {
    const auto digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ' ';
        }
        out += digits[i];
    }
    return out;
}

// bytes / unit rounded half up to two decimals, without trailing zero decimals; exact for every
// 64-bit count.
std::string Scaled(std::int64_t bytes, std::int64_t unit, std::string_view separator) {
    const auto whole = static_cast<std::uint64_t>(bytes / unit);
    const auto rest = bytes % unit;
    auto hundredths = static_cast<std::uint64_t>((rest * 100 + unit / 2) / unit);
    auto integral = whole;
    if (hundredths == 100) {
        ++integral;
        hundredths = 0;
    }
    auto text = GroupedDigits(integral);
    if (hundredths > 0) {
        text += separator;
        text += static_cast<char>('0' + hundredths / 10);
        if (hundredths % 10 != 0) {
            text += static_cast<char>('0' + hundredths % 10);
        }
    }
    return text;
}

} // namespace

std::string FormatSize(std::int64_t bytes, std::string_view decimalSeparator) {
    if (bytes < kKilo) {
        const auto magnitude =
            bytes < 0 ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
        return (bytes < 0 ? "-" : "") + GroupedDigits(magnitude) + " B";
    }
    if (bytes < kMega) {
        return GroupedDigits(static_cast<std::uint64_t>(bytes / kKilo)) + " KB";
    }
    if (bytes < kGiga) {
        return Scaled(bytes, kMega, decimalSeparator) + " MB";
    }
    if (bytes < kTera) {
        return Scaled(bytes, kGiga, decimalSeparator) + " GB";
    }
    return Scaled(bytes, kTera, decimalSeparator) + " TB";
}

std::string FormatSize(std::int64_t bytes) {
    const auto* conventions = std::localeconv();
    const char* separator = conventions != nullptr ? conventions->decimal_point : nullptr;
    return FormatSize(bytes, separator != nullptr && *separator != '\0' ? separator : ".");
}

} // namespace korvane
