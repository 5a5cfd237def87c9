#pragma once

#include "app/cli/HeadlessCommands.h"

namespace korvane::cli {

// Prints the program's version and release date, the system description, the user's rights and
// the folders the program uses.
int RunAboutCommand(TCommandArgs args);

} // namespace korvane::cli
