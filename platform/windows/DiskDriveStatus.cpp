/*
 * Builds a WQL query for one physical disk and reads that disk's Status over WMI, keeping COM
 * initialised only for the call.
 */
#include "platform/windows/DiskDriveStatus.h"

#include "platform/windows/WinText.h"
#include "platform/windows/Wmi.h"

namespace korvane::platform::win {

std::wstring DiskDriveStatusQuery(int diskNumber) {
    // For disk 0 this is the device ID \\.\PHYSICALDRIVE0, with each backslash doubled for WQL
    // inside the C++ literal.
    return L"SELECT * FROM Win32_DiskDrive WHERE DeviceID=\"\\\\\\\\.\\\\PHYSICALDRIVE" +
           std::to_wstring(diskNumber) + L"\"";
}

std::string QueryDiskDriveStatus(int diskNumber) {
    const TComScope com;
    // When COM cannot be initialised on this thread, the result is an empty status.
    if (!com.Usable()) {
        return {};
    }
    const auto wmi = TWmiConnection::Connect(L"root\\cimv2");
    if (!wmi) {
        return {};
    }
    std::wstring status;
    // Normally one disk matches; the last one with a status wins.
    wmi->Query(DiskDriveStatusQuery(diskNumber), false, [&](IWbemClassObject& disk) {
        if (auto text = WmiTextProperty(disk, L"Status")) {
            status = std::move(*text);
        }
        return true;
    });
    // When no disk matched or none had a status, the result is an empty string.
    return WideToUtf8(status);
}

} // namespace korvane::platform::win
