#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The Win32 questions asked about one drive letter: drive type, space, label, seek penalty,
// disk model and the disks under the volume. Volume devices are opened with no access rights,
// which needs no elevation. Nothing here throws; each answer says when the system gave none.
namespace korvane::platform::win {

// GetDriveTypeW of letter + ":\".
unsigned DriveTypeOf(wchar_t letter);

// The root ("C:\", or a mounted folder) of the volume that holds `path` (a long path), when that
// volume is a fixed one that says it is NTFS; nothing otherwise.
std::optional<std::wstring> LocalNtfsVolumeRoot(const std::wstring& path);

struct TVolumeSpace {
    std::int64_t Total = 0;
    std::int64_t Free = 0;
    // The volume reported no clusters at all.
    bool Empty = true;
};
// From GetDiskFreeSpaceW: counted from the free clusters, not the caller's quota.
std::optional<TVolumeSpace> VolumeSpace(wchar_t letter);

// The label from GetVolumeInformationW (at most 255 characters); nothing when it cannot be read.
std::optional<std::wstring> VolumeLabel(wchar_t letter);

// IncursSeekPenalty of the disk under the volume; nothing when the device cannot be opened or
// does not answer the query.
std::optional<bool> IncursSeekPenalty(wchar_t letter);

struct TVendorProduct {
    std::string Vendor; // single-byte text as the device reports it, untrimmed
    std::string Product;
};
// The storage device descriptor's vendor and product texts of a device path such as "\\.\C:" or
// "\\.\PhysicalDrive0"; nothing when the device cannot be opened or does not answer.
std::optional<TVendorProduct> DeviceVendorProduct(const std::wstring& devicePath);

// The disk number of the volume's first extent (256-byte answer, room for ten extents); -1 when
// the volume cannot be opened, does not answer, has no extent or more extents than fit.
int VolumeFirstDiskNumber(wchar_t letter);

// The disk number of the first extent of the volume that holds the Windows folder, however many
// extents it has; 0 when that cannot be found out.
int SystemDiskNumber();

// The letter of the drive that holds the Windows folder, 'C' when the system does not say.
wchar_t WindowsDriveLetter();

// Switches the process to failing critical errors without a system dialog (an empty card reader
// would otherwise ask the user) and restores the previous mode when it goes.
class TCriticalErrorsSilenced {
public:
    TCriticalErrorsSilenced();
    ~TCriticalErrorsSilenced();
    TCriticalErrorsSilenced(const TCriticalErrorsSilenced&) = delete;
    TCriticalErrorsSilenced& operator=(const TCriticalErrorsSilenced&) = delete;

private:
    unsigned FPrevious;
};

} // namespace korvane::platform::win
