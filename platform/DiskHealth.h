#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// How the system reports the health of disks. Windows: the disk number of the volume and the
// status of Win32_DiskDrive; Linux: the disk's kernel name and the SMART state UDisks2 reports.
namespace korvane::platform {

// A disk's self-monitoring. An NVMe controller monitors itself always: it counts as supported
// and enabled, and as failing when it lists critical warnings.
struct TSmartState {
    bool Supported = false;
    bool Enabled = false;
    bool Failing = false;

    bool operator==(const TSmartState&) const = default;
};

struct TDiskHealth {
    // Linux: the state UDisks2 reports; nothing when the service or the disk's drive is absent.
    std::optional<TSmartState> Smart;
    // Windows: the Status of the disk as WMI reports it ("OK", "Pred Fail", "Degraded", ...);
    // empty when it reports none.
    std::string ReportedStatus;

    bool operator==(const TDiskHealth&) const = default;
};

// The disk under the drive as the backend names disks, or empty when it cannot be found.
std::string GetVolumeDisk(const std::filesystem::path& drive);

// What the system tells about the disk; empty when the system's health service or the disk's
// monitoring is absent. Returns within a moment when the service is missing.
TDiskHealth QueryDiskHealth(const std::string& disk);

// The removable and fixed drives whose status is warmed at start.
std::vector<std::filesystem::path> ListHealthCheckedDrives();

} // namespace korvane::platform
