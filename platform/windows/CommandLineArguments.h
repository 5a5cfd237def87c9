#pragma once

#include <string>
#include <vector>

namespace korvane::platform::win {

// The arguments of a command line after the program's name, in UTF-8, split and unquoted by the
// system's own rules (CommandLineToArgvW).
std::vector<std::string> ArgumentsInUtf8(const std::wstring& commandLine);

} // namespace korvane::platform::win
