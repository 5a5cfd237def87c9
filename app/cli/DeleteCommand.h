#pragma once

#include "app/cli/HeadlessCommands.h"

namespace korvane::cli {

// `korvane delete --permanently PATH...`: deletes the files of each path as the delete dialog
// does (folders stay, links are removed as links) and prints the counters.
int RunDeleteCommand(TCommandArgs args);

} // namespace korvane::cli
