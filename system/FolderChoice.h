#pragma once

#include <filesystem>
#include <optional>

// Whether a folder the user chose can become an entry of the drives page.
namespace korvane {

// The symbolic link (on Windows, any link or junction) on the way to the folder, the folder
// itself included, that keeps a scan from entering it: scans never open a folder through a link,
// so an entry for it would scan nothing. The first one when there are several; nothing when the
// way holds none, also when the folder cannot be reached for another reason, which its scan
// then reports.
std::optional<std::filesystem::path> LinkOnTheWay(const std::filesystem::path& folder);

} // namespace korvane
