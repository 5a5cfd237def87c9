/*
 * Builds drive-list entries from platform drive facts. DescribeDrive fills the icon, caption, kind
 * text, model, root and sizes. DescribeWithStatus adds disk health for removable and fixed drives
 * only. GetDriveList does this for every listed drive, and GetDriveInfo for the drive holding a
 * given path.
 */
#include "system/DriveList.h"

#include "system/DriveModel.h"
#include "system/DriveStatus.h"

namespace korvane {

namespace {

using platform::TDriveKind;

TDriveInfo DescribeWithStatus(const platform::TDriveFacts& facts) {
    auto info = DescribeDrive(facts);
    // Network shares and RAM disks keep an unknown status and show no badge.
    if (facts.Kind == TDriveKind::Removable || facts.Kind == TDriveKind::Fixed) {
        info.Status = GetDriveStatus(facts.Root);
    }
    return info;
}

} // namespace

std::string_view DriveKindText(TDriveKind kind, bool ssd) {
    switch (kind) {
    case TDriveKind::Removable:
        return "Removable media";
    case TDriveKind::Fixed:
        return ssd ? "Fixed SSD" : "Fixed HDD";
    case TDriveKind::Network:
        return "Network share";
    case TDriveKind::RamDisk:
        return "RAM disk";
    }
    // A kind not named above gives an empty text.
    return {};
}

std::string_view DriveIconName(TDriveKind kind, bool ssd) {
    switch (kind) {
    case TDriveKind::Removable:
        return "drive-removable-media";
    case TDriveKind::Network:
        return "folder-remote";
    case TDriveKind::RamDisk:
        return "media-memory";
    case TDriveKind::Fixed:
        break;
    }
    // Fixed drives, and any kind not named above, get a hard-disk icon chosen by SSD.
    return ssd ? "drive-harddisk-solidstate" : "drive-harddisk";
}

TDriveInfo DescribeDrive(const platform::TDriveFacts& facts) {
    TDriveInfo info;
    info.IconName = std::string(DriveIconName(facts.Kind, facts.SSD));
    // For example, mount point "D:" with label "Data" gives "Data (D:)"; without a label it gives
    // "(D:)".
    info.Caption = "(" + facts.MountPoint + ")";
    if (facts.Label) {
        info.Caption = *facts.Label + " " + info.Caption;
    }
    info.Details = std::string(DriveKindText(facts.Kind, facts.SSD));
    info.Model = NormalizeDriveModel(JoinVendorProduct(facts.Vendor, facts.Product));
    info.Path = facts.Root;
    info.TotalSpace = facts.TotalBytes;
    info.UsedSpace = facts.UsedBytes;
    info.FreeSpace = facts.FreeBytes;
    info.SSD = facts.SSD;
    return info;
}

std::vector<TDriveInfo> GetDriveList() {
    std::vector<TDriveInfo> drives;
    for (const auto& facts : platform::ListDrives()) {
        drives.push_back(DescribeWithStatus(facts));
    }
    return drives;
}

void GetDriveInfo(const std::filesystem::path& path, TDriveInfo& info) {
    // Cleared first, so a path on no known drive leaves an empty entry rather than the previous
    // one.
    ClearDriveInfo(info);
    if (const auto facts = platform::FindDriveOfPath(path)) {
        info = DescribeWithStatus(*facts);
    }
}

} // namespace korvane
