#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvane::platform {

// Where the bytes of the NTFS volume that holds a folder may be read: the device or image to
// open, and the folder's names below the volume's top folder.
struct TNtfsVolumeSource {
    std::filesystem::path Device;
    std::vector<std::u16string> Below;
};

// The source of the NTFS volume holding `folder`, a real path without links, when this process
// may read it: on Windows a local NTFS volume opened as a device (which takes an elevated
// process); on Linux the readable block device or image named as the source of an NTFS mount
// (ntfs3, or ntfs-3g as fuse or fuseblk) whose top is mounted, with no other mount below the
// folder. Empty with the reason otherwise; whether the bytes are NTFS is for the reader to say.
std::optional<TNtfsVolumeSource> FindNtfsVolumeSource(const std::filesystem::path& folder,
                                                      std::string& why);

} // namespace korvane::platform
