#pragma once

#include "platform/DiskHealth.h"

#include <filesystem>
#include <string>

namespace korvane {

// The health text of the disk under a drive ("OK", "Pred Fail", ...), or empty when the system
// tells nothing. Answers are cached for the whole run under the drive (the mount point on Linux,
// the drive letter on Windows); a drive whose disk cannot be found is asked again next time.
std::string GetDriveStatus(const std::filesystem::path& drive);

// Fills the cache for every removable and fixed drive; run once at start.
void WarmStatusCache();

// The verdict of a disk's self-monitoring: "OK" when it passes, "Pred Fail" when it predicts a
// failure, empty when monitoring is absent or switched off.
std::string SmartVerdictText(bool supported, bool enabled, bool failing);

// The health text of what the system tells about a disk: the verdict of its self-monitoring where
// the system reports that, else the status the system reports itself.
std::string DiskHealthText(const platform::TDiskHealth& health);

} // namespace korvane
