#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Facts about the running process, its user and the operating system. Each call reads the system
// afresh; none throws.
namespace korvane::platform {

// The operating system's id of the calling thread.
std::uint64_t CurrentThreadOsId();

// Base folder of the user's per-application settings and data (Windows: roaming application data;
// POSIX: $XDG_CONFIG_HOME, else ~/.config). Empty when the system cannot tell.
std::filesystem::path UserSettingsBaseFolder();
// Base folder of the user's per-application logs (Windows: roaming application data; POSIX:
// $XDG_STATE_HOME, else ~/.local/state). Empty when the system cannot tell.
std::filesystem::path UserLogsBaseFolder();

// Full name of the running program file; empty when unknown.
std::filesystem::path ProgramFilePath();

// The file version of the program ("1.9.0.12"); empty when the program carries none.
std::string ProgramFileVersion();

// The build's release day as decimal digits counting days from 1899-12-30 (Windows: the program's
// raw-data resource "RTS"; POSIX: the day the build was configured with). Nothing when the program
// carries none.
std::optional<std::string> ReleaseDayText();

// One line describing the operating system.
std::string OSVersionText();

// True when the user runs with administrator rights (POSIX: effective user id 0).
bool IsUserAdmin();

} // namespace korvane::platform
