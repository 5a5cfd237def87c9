#pragma once

#include "system/DriveHealth.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace korvane {

// One drive of the drive list. Texts are UTF-8; Details is an untranslated text that is
// translated when shown.
struct TDriveInfo {
    // Icon-theme name of the drive's icon; the GUI resolves it to a picture.
    std::string IconName;
    std::string Caption;
    std::string Details;
    std::string Model;
    // Root of the volume: "X:\" on Windows, the mount point on Linux.
    std::filesystem::path Path;
    // Health of the disk; an unknown one shows no badge.
    TDriveHealth Status;
    // As df shows them (see platform::TDriveFacts): used + free may be less than the total.
    std::int64_t TotalSpace = 0;
    std::int64_t UsedSpace = 0;
    std::int64_t FreeSpace = 0;
    bool SSD = false;
};

using PDriveInfo = std::shared_ptr<TDriveInfo>;

inline void ClearDriveInfo(TDriveInfo& info) {
    info = TDriveInfo{};
}

} // namespace korvane
