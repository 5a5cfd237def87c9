#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// A byte count as text: "0 B", "1 023 B", "1 023 KB", "1.5 MB", "5 GB", "1 TB". Digits are grouped
// by three with a blank; kilobytes are whole; megabytes and above carry up to two decimals, rounded
// to nearest, without trailing zeros. Negative counts take the byte row. The decimal separator is
// the one of the current C locale (LC_NUMERIC).
std::string FormatSize(std::int64_t bytes);
// The same with the given decimal separator.
std::string FormatSize(std::int64_t bytes, std::string_view decimalSeparator);
// The same with the given decimal and digit-group separators.
std::string FormatSize(std::int64_t bytes, std::string_view decimalSeparator,
                       std::string_view groupSeparator);

// A whole number with its digits grouped by three: "-1 234 567".
std::string FormatGroupedNumber(std::int64_t value, std::string_view groupSeparator);

} // namespace korvane
