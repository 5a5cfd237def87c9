#pragma once

#include "app/cli/HeadlessCommands.h"

#include <cstdio>

namespace korvane::cli {

// korvane scan [--min-size-step 0-5] [--json] PATH
//
// Scans PATH and prints its total and biggest subfolders, or with --json the whole folder-size
// table as one object. Exit code 0 after a finished scan, 2 for a bad command line or a PATH that
// is not a folder, 130 when Ctrl-C stopped the scan, 1 when the scan failed or its output could not
// be written.
int RunScanCommand(TCommandArgs args, std::FILE* out, std::FILE* err);

} // namespace korvane::cli
