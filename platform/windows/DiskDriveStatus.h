#pragma once

#include <string>

// The health status Windows reports for a physical disk: the Status property of WMI's
// Win32_DiskDrive ("OK", "Pred Fail", ...).
namespace korvane::platform::win {

// The query for disk n, the device name \\.\PHYSICALDRIVEn escaped for WQL.
std::wstring DiskDriveStatusQuery(int diskNumber);

// The Status of the disk as UTF-8; empty when WMI cannot be reached, the query fails or the disk
// reports no status. Initialises COM on the calling thread for the call.
std::string QueryDiskDriveStatus(int diskNumber);

} // namespace korvane::platform::win
