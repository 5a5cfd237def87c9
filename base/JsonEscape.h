#pragma once

#include <cstdint>
#include <string>

namespace korvane {

// Appends \uXXXX for one UTF-16 code unit.
void AppendJsonUnitEscape(std::string& out, std::uint32_t unit);

// Appends a character below 0x80 as a JSON string holds it, escaped where JSON requires it (the
// quote, the backslash and control characters). False, with nothing appended, from 0x80 up: what
// those bytes become is the caller's rule.
bool AppendJsonAscii(std::string& out, std::uint32_t c);

} // namespace korvane
