#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace korvane {

// One listed drive: a mounted file system on Linux, a drive letter on Windows.
struct TDriveInfo {
    // An icon-theme name ("drive-harddisk", "drive-removable-media", "folder-remote", ...).
    std::string IconName;
    std::string Caption;
    // The kind text, untranslated ("Fixed SSD", "Network share", ...); translated when shown.
    std::string Details;
    std::string Model;
    // The drive's root: the mount point on Linux, "X:\" on Windows.
    std::filesystem::path Path;
    // The disk's health text ("OK", "Pred Fail", ...); empty when nothing is known.
    std::string Status;
    std::int64_t TotalSpace = 0;
    std::int64_t FreeSpace = 0;
    bool SSD = false;
};

// Copies of a scan item share the drive record they were made from.
using PDriveInfo = std::shared_ptr<TDriveInfo>;

inline void ClearDriveInfo(TDriveInfo& info) {
    info = TDriveInfo{};
}

} // namespace korvane
