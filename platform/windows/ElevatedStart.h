#pragma once

#include "platform/ElevatedRestart.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace korvane::platform::win {

// What follows the program's name on a command line, as it was written: the name ends at the
// next quote when it starts with one, else at the first blank, the rule the system reads it by.
std::wstring ArgumentsAfterProgram(std::wstring_view commandLine);

// ShellExecuteExW with the verb "runas": the system asks the user's consent and starts the
// program elevated. Declined when the user said no (ERROR_CANCELLED).
TElevatedStart StartElevated(const std::filesystem::path& program, const std::wstring& arguments);

} // namespace korvane::platform::win
