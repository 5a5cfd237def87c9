#pragma once

#include "app/cli/HeadlessCommands.h"

#include <cstdio>
#include <string_view>

namespace korvane::cli {

inline constexpr std::string_view kDuplicatesUsage = "duplicates [--min-size N] [--json] PATH";

// Finds the files under PATH (resolved as `scan` resolves it) that have the same content as
// another, files shorter than N bytes (default 1) left out, and prints the groups by the bytes
// their extra copies take, the most first, each with its copies; --json prints them as one object.
// Hard links to one file are one file; links are not followed and no other file system is entered.
// Exit code 0 after a finished search; 2 for a bad command line or a PATH that is not a readable
// folder; 130 when Ctrl-C stopped it; 1 when it failed or its output could not be written.
int RunDuplicatesCommand(TCommandArgs args, std::FILE* out, std::FILE* err);

} // namespace korvane::cli
