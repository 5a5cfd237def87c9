#pragma once

#include "app/cli/HeadlessCommands.h"

#include <cstdio>
#include <string_view>

namespace korvane::cli {

inline constexpr std::string_view kDrivesUsage = "drives [--json]";
inline constexpr std::string_view kSysInfoUsage = "sysinfo [--json]";

// Lists the drives as the drives page builds its list: caption, kind, model, health status, total
// and free bytes with their size texts, SSD flag and path; one drive a line, or a JSON array.
// Exit code 0, 2 for a bad command line, 1 when the output could not be written.
int RunDrivesCommand(TCommandArgs args, std::FILE* out, std::FILE* err);

// Prints the system summary of the drives page (title, operating system, processor, memory), or
// with --json the summary with the whole SMBIOS record and the source that gave it. Exit code 0,
// 2 for a bad command line, 1 when the output could not be written.
int RunSysInfoCommand(TCommandArgs args, std::FILE* out, std::FILE* err);

} // namespace korvane::cli
