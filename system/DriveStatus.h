#pragma once

#include "platform/DiskHealth.h"
#include "system/DriveHealth.h"

#include <filesystem>
#include <string>

namespace korvane {

// The health of the disk under a drive, with no text when the system tells nothing. Answers are
// cached for the whole run under the drive (the mount point on Linux, the drive letter on Windows);
// a drive whose disk cannot be found is asked again next time.
TDriveHealth GetDriveStatus(const std::filesystem::path& drive);

// Fills the cache for every removable and fixed drive; run once at start.
void WarmStatusCache();

// What the system tells about a disk: the verdict of its self-monitoring where the system reports
// that, else the status the system reports itself.
TDriveHealth DiskHealthVerdict(const platform::TDiskHealth& health);

} // namespace korvane
