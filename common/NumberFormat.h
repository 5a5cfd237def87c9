#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// How a language of the interface writes numbers. Digits are grouped with a blank in every
// language: it never reads as a decimal mark, whichever of the two marks the language uses.
struct TNumberSeparators {
    std::string_view Decimal;
    std::string_view Group;

    bool operator==(const TNumberSeparators&) const = default;
};

// The separators of a language code of the language controller; an unknown code writes as
// English does.
TNumberSeparators NumberSeparatorsOf(std::string_view language);
// The separators of the language the interface shows now.
TNumberSeparators CurrentNumberSeparators();

// A count as the current language writes it: "51 939".
std::string LocalNumber(std::int64_t value);
// A byte count as the current language writes it: "1,5 MB" in German, "1.5 MB" in English.
std::string LocalSize(std::int64_t bytes);
// A whole number of tenths with one decimal as the current language writes it: "1,0".
std::string LocalTenths(std::int64_t tenths);

} // namespace korvane
