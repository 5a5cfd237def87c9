/*
 * Prints what the Windows volume, device, disk-status and firmware queries return for a few drive
 * letters, so the answers can be read from the test output. It asserts nothing, so it passes
 * whatever the system returns.
 */
#ifdef _WIN32
#include "platform/windows/VolumeQueries.h"
#include "platform/windows/DiskDriveStatus.h"
#include "platform/windows/FirmwareSources.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <cstdio>
using namespace korvane::win;
TEST(Probe, Print) {
    std::printf("drives=%lx\n", GetLogicalDrives());
    for (wchar_t l : {L'C', L'S', L'Z', L'Q'}) {
        auto sp = VolumeSpace(l); auto lab = VolumeLabel(l); auto sk = IncursSeekPenalty(l);
        std::wstring dev = L"\\\\.\\"; dev += l; dev += L':';
        auto vp = DeviceVendorProduct(dev);
        // Each optional result is printed as a has-value flag followed by its value, or by zero or
        // empty text when there is none.
        std::printf("%lc type=%u space=%d tot=%lld free=%lld empty=%d label=%d:%ls seek=%d:%d vp=%d:[%s][%s] disk=%d err=%lu\n", l, DriveTypeOf(l), sp.has_value(), sp?sp->Total:0, sp?sp->Free:0, sp?sp->Empty:0, lab.has_value(), lab?lab->c_str():L"", sk.has_value(), sk.value_or(false), vp.has_value(), vp?vp->Vendor.c_str():"", vp?vp->Product.c_str():"", VolumeFirstDiskNumber(l), GetLastError());
    }
    // This path names the first physical disk directly rather than a volume.
    auto pd = DeviceVendorProduct(L"\\\\.\\PhysicalDrive0");
    std::printf("pd0=%d sysdisk=%d windrive=%lc\n", pd.has_value(), SystemDiskNumber(), WindowsDriveLetter());
    std::printf("status=[%s] query=%ls\n", QueryDiskDriveStatus(0).c_str(), DiskDriveStatusQuery(0).c_str());
    auto reg = ReadSmBiosFromRegistryData();
    std::printf("reg=%d size=%zu wmi=%zu laptop=%d\n", reg.has_value(), reg?reg->size():0, ReadRawSmBiosWmi().size(), IsLaptopChassisWmi());
}
#endif
