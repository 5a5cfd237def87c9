#pragma once

#include "app/cli/HeadlessCommands.h"

#include <cstdio>
#include <string_view>

namespace korvane::cli {

// `korvane delete --permanently PATH...`: deletes the files of each path as the delete dialog
// does (the folders it empties go, links are removed as links) and prints the counters.
// `--trash` moves each path whole to the trash of its drive instead and counts paths. Each file
// or path left is named with its reason on `err`; a path that does not exist is one of them.
// `--json` prints the counters and the failures as one JSON object. Exits 1 whenever anything
// given is left.
inline constexpr std::string_view kDeleteUsage = "delete --permanently|--trash [--json] PATH...";
int RunDeleteCommand(TCommandArgs args, std::FILE* out, std::FILE* err);

} // namespace korvane::cli
