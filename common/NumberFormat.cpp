/*
 * Picks decimal and group marks from the language code and hands them to the shared number and
 * size formatters.
 */
#include "common/NumberFormat.h"

#include "base/FormatSize.h"
#include "common/LanguageController.h"

namespace korvane {

namespace {

constexpr TNumberSeparators kPointDecimal{".", " "};
constexpr TNumberSeparators kCommaDecimal{",", " "};

} // namespace

TNumberSeparators NumberSeparatorsOf(std::string_view language) {
    // Exact, case-sensitive match: "DE" or "de-AT" gets the point.
    for (const std::string_view comma : {"de", "es", "fr"}) {
        if (language == comma) {
            return kCommaDecimal;
        }
    }
    return kPointDecimal;
}

TNumberSeparators CurrentNumberSeparators() {
    return NumberSeparatorsOf(LanguageController().CurrentLanguage());
}

std::string LocalNumber(std::int64_t value) {
    return FormatGroupedNumber(value, CurrentNumberSeparators().Group);
}

std::string LocalSize(std::int64_t bytes) {
    const auto separators = CurrentNumberSeparators();
    return FormatSize(bytes, separators.Decimal, separators.Group);
}

std::string LocalTenths(std::int64_t tenths) {
    const auto separators = CurrentNumberSeparators();
    // Division truncates toward zero, so the sign is split off and written once: -15 gives
    // magnitude 1 and digit 5, "-1.5", and -5 gives "-0.5", a sign a grouped zero could not carry.
    const auto magnitude = tenths < 0 ? -(tenths / 10) : tenths / 10;
    const auto digit = static_cast<char>('0' + (tenths < 0 ? -(tenths % 10) : tenths % 10));
    return (tenths < 0 ? "-" : "") + FormatGroupedNumber(magnitude, separators.Group) +
           std::string(separators.Decimal) + digit;
}

} // namespace korvane
