#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The drives as the system reports them. Texts are UTF-8 and unprocessed: what the drive list
// shows is made of them above this layer.
namespace korvane::platform {

enum class TDriveKind { Removable, Fixed, Network, RamDisk };

struct TDriveFacts {
    // Root of the volume: "X:\" on Windows, the mount point on Linux. The health queries take it.
    std::filesystem::path Root;
    // The place of the volume as the user knows it: "X:" on Windows, the mount point on Linux.
    std::string MountPoint;
    TDriveKind Kind = TDriveKind::Fixed;
    // A fixed drive whose disks do not seek; never set for other kinds.
    bool SSD = false;
    // The volume label when the system has one to give. Windows gives the empty label of an
    // unnamed volume; Linux gives none then.
    std::optional<std::string> Label;
    // The disk's vendor and product texts as the device reports them, neither joined nor tidied
    // (Windows keeps the padding); both empty when the disk names no model. Only removable and
    // fixed drives report them.
    std::string Vendor;
    std::string Product;
    // Sizes as df shows them: free is what the caller may still write. Space reserved for the
    // administrator is in the total but neither used nor free, so used + free may fall short of
    // the total; how full the drive is goes by used / (used + free), as df's Use%.
    std::int64_t TotalBytes = 0;
    std::int64_t UsedBytes = 0;
    std::int64_t FreeBytes = 0;
};

// Every usable drive in a stable order (mount point order on Linux, letter order on Windows).
// Drives that report no space are left out.
std::vector<TDriveFacts> ListDrives();

// The usable drive that holds the path; nothing when there is none.
std::optional<TDriveFacts> FindDriveOfPath(const std::filesystem::path& path);

} // namespace korvane::platform
