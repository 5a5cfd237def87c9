#pragma once

#include <filesystem>
#include <string>
#include <vector>

// How the system reports the health of disks. Windows: the disk number of the volume and the
// status of Win32_DiskDrive; Linux: the disk's kernel name and the SMART verdict of UDisks2.
namespace korvane {

// The disk under the drive as the backend names disks, or empty when it cannot be found.
std::string GetVolumeDisk(const std::filesystem::path& drive);

// The status text of the disk, or empty when the system's health service or the disk's
// monitoring is absent. Returns within a moment when the service is missing.
std::string QueryDiskDriveStatus(const std::string& disk);

// The removable and fixed drives whose status is warmed at start.
std::vector<std::filesystem::path> ListHealthCheckedDrives();

} // namespace korvane
