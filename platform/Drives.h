#pragma once

#include "system/DriveInfo.h"

#include <filesystem>
#include <vector>

namespace korvane {

// Every usable drive in a stable order (mount point order on Linux, letter order on Windows).
// Drives that report no space are left out.
std::vector<TDriveInfo> GetDriveList();

// Describes the drive that holds the path; the record stays cleared (TotalSpace 0) when that
// drive is not usable.
void GetDriveInfo(const std::filesystem::path& path, TDriveInfo& info);

} // namespace korvane
