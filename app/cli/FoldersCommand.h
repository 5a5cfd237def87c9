#pragma once

#include "app/cli/HeadlessCommands.h"

#include <cstdio>
#include <string_view>

namespace korvane::cli {

// `korvane folders [--json]` lists the standard folders the default-folders page shows, each with
// its place, one a line or as a JSON array. `korvane folders move NAME NEWPATH [--with-contents]`
// moves the folder NAME (its name as listed, or its id, in any case) to NEWPATH as the page's
// Change button does, with its files when asked; what moved goes to `out`, what was refused or
// failed to `err` with the reasons, and what is where after a failure. Exit code 0 when all that
// was asked is done, 1 for a refusal or a failure, 2 for a bad command line.
inline constexpr std::string_view kFoldersUsage = "folders [--json]";
inline constexpr std::string_view kFoldersMoveUsage = "folders move NAME NEWPATH [--with-contents]";
int RunFoldersCommand(TCommandArgs args, std::FILE* out, std::FILE* err);

} // namespace korvane::cli
