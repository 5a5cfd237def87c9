#pragma once

#include <cstdio>
#include <span>
#include <string_view>

namespace korvane::cli {

using TCommandArgs = std::span<const std::string_view>;

// True when the first program argument names a command that runs without a window.
bool IsHeadlessCommand(std::string_view name);

// Runs the command named by args[0] with the rest of args; returns the process exit code. Without
// arguments, or with "help", "--help" or "-h", prints the usage; an unknown command is refused
// with the usage on err and exit code 2.
int RunHeadlessCommand(TCommandArgs args);
int RunHeadlessCommand(TCommandArgs args, std::FILE* out, std::FILE* err);

} // namespace korvane::cli
