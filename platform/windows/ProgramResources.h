#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Resources linked into a Windows program file.
namespace korvane::platform::win {

// The "FileVersion" text of the version resource of a program file, for the first entry of its
// translation table; empty when the file has no version resource, no translation or no such text.
std::string FileVersionOf(const std::filesystem::path& programFile);

// The bytes of the running program's raw-data resource (RT_RCDATA) of that name, such as "RTS",
// the build's release day; nothing when the program has none.
std::optional<std::string> ProgramRawData(const wchar_t* name);

} // namespace korvane::platform::win
