#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace korvane::testing {

// Every entry below a folder, by relative path: its kind with, for a file, its bytes and, for a
// link, its target. Two snapshots are equal when nothing in the tree changed, byte for byte.
// Links are recorded, never followed; folders in `leftOut` (relative) are not entered.
using TTreeSnapshot = std::map<std::string, std::string>;

TTreeSnapshot SnapshotTree(const std::filesystem::path& root,
                           const std::vector<std::string>& leftOut = {});

} // namespace korvane::testing
