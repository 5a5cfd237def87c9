#pragma once

#include "app/cli/HeadlessCommands.h"

#include <cstdio>
#include <string_view>

namespace korvane::cli {

inline constexpr std::string_view kAboutUsage = "about";

// Prints the program's version and release date, the system description, the user's rights, the
// translation folder with the languages it offers and the other folders the program uses. Exit
// code 0, 2 when arguments are given, 1 when the output could not be written.
int RunAboutCommand(TCommandArgs args, std::FILE* out, std::FILE* err);

} // namespace korvane::cli
