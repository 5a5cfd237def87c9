#pragma once

#include "platform/Drives.h"
#include "system/DriveInfo.h"

#include <filesystem>
#include <string_view>
#include <vector>

// The system layer: the drive list made of the platform's facts, health texts, the firmware
// (SMBIOS) parser and the system summary. It may use the common layer and those below it, never
// another subsystem or Qt.
//
// The drive list: the system's drives as the drives page and the headless commands show them.
namespace korvane {

// The untranslated kind text of the drives list.
std::string_view DriveKindText(platform::TDriveKind kind, bool ssd);
// The icon-theme name of a drive of this kind.
std::string_view DriveIconName(platform::TDriveKind kind, bool ssd);

// The record of a drive, all but its health status: the caption is the label, a blank and the
// mount point in brackets, the model the disk's vendor and product joined and tidied.
TDriveInfo DescribeDrive(const platform::TDriveFacts& facts);

// Every usable drive in a stable order (mount point order on Linux, letter order on Windows),
// with the health status of removable and fixed drives. Drives that report no space are left out.
std::vector<TDriveInfo> GetDriveList();

// Describes the drive that holds the path; the record stays cleared (TotalSpace 0) when that
// drive is not usable.
void GetDriveInfo(const std::filesystem::path& path, TDriveInfo& info);

} // namespace korvane
