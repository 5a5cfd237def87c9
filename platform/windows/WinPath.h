#pragma once

#include <filesystem>
#include <string>

namespace korvane::platform::win {

// The extended-length form ("\\?\C:\...") of a path, delimiters made "\" first because Windows
// takes such a path literally; relative paths are made absolute against the current folder.
std::wstring LongPath(const std::filesystem::path& path);

} // namespace korvane::platform::win
