#pragma once

#include <string>
#include <string_view>

namespace korvane::platform {

// Text in the system's 8-bit encoding to UTF-8: on Windows the ANSI code page, on Linux the bytes
// are already UTF-8 and pass unchanged.
std::string AnsiToUtf8(std::string_view text);

} // namespace korvane::platform
