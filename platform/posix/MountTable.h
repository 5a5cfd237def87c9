#pragma once

#include "platform/Drives.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The Linux mount table and the block-device facts under it, read as files from a root folder
// ("/" on a live system, a fixture folder in tests): /proc/self/mountinfo, /sys/block and the
// udev database under /run/udev/data.
namespace korvane::platform {

// One line of mountinfo, escapes ("\040" for a blank) undone.
struct TMountEntry {
    std::string Id;       // the mount's own id
    std::string ParentId; // the id of the mount it sits on
    std::string Device;   // "major:minor"
    std::string Root;     // the folder of the file system that is mounted here
    std::string MountPoint;
    std::string FsType;
    std::string Source;
    bool ReadOnly = false;
};

std::vector<TMountEntry> ParseMountInfo(std::string_view text);

// The visible entry whose mount point holds the absolute path (the longest matching mount
// point), or nullptr.
const TMountEntry* FindHoldingMount(const std::vector<TMountEntry>& mounts,
                                    const std::filesystem::path& path);

// A file system the user can scan, with what the system tells about it without asking it.
struct TMountedVolume {
    std::string MountPoint;
    // "major:minor" ("zfs:" and the pool for ZFS): the key that makes one entry per file system
    std::string Device;
    std::string FsType;
    TDriveKind Kind = TDriveKind::Fixed;
    bool SSD = false;
    // The block device's kernel name ("sdb1", "dm-0"); empty for shares, ZFS and RAM disks.
    std::string DeviceName;
    // The label udev's database gives, empty without one.
    std::string Label;
    // The first disk's vendor and model files, trimmed; both empty when the disk has no model
    // file, and the vendor empty when it names no maker.
    std::string Vendor;
    std::string Product;
    // Kernel names of the whole disks under the volume (several under LVM or RAID).
    std::vector<std::string> Disks;
};

// Every usable file system once, at its shortest visible mount point, sorted by mount point.
// Pseudo and system-internal file systems, overlay and image layers and optical media are left
// out, and so are mounts that another mount hides.
std::vector<TMountedVolume> ReadMountedVolumes(const std::filesystem::path& root);

// The listed volume that holds the path, following the mount that holds it to its file system.
bool FindVolumeOfPath(const std::filesystem::path& root, const std::filesystem::path& path,
                      TMountedVolume& volume);

} // namespace korvane::platform
