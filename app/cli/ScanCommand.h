#pragma once

#include "app/cli/HeadlessCommands.h"

#include <cstdio>
#include <string_view>

namespace korvane::cli {

inline constexpr std::string_view kScanUsage =
    "scan [--min-size-step 0-5] [--disk-usage] [--json] [--open SUBFOLDER] PATH";

// Scans the folder the system reaches for PATH (a link named last is refused) and prints its
// total and biggest subfolders, or those of SUBFOLDER below it, or with --json the whole
// folder-size table as one object. With --disk-usage files count by what they occupy on disk. Exit
// code 0 after a finished scan; 2 for a bad command line, a PATH that is not a readable folder, or
// a SUBFOLDER that is not a folder of the scan; 130 when Ctrl-C stopped the scan; 1 when the scan
// failed or its output could not be written.
int RunScanCommand(TCommandArgs args, std::FILE* out, std::FILE* err);

} // namespace korvane::cli
