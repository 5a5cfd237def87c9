#ifdef _WIN32

#include "platform/DiskHealth.h"
#include "platform/Drives.h"
#include "platform/FirmwareTables.h"
#include "platform/windows/DiskDriveStatus.h"
#include "platform/windows/FirmwareSources.h"
#include "platform/windows/Registry.h"
#include "platform/windows/VolumeQueries.h"
#include "platform/windows/Wmi.h"
#include "support/RequireAll.h"
#include "tests/platform/UnderWine.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <memory>

namespace korvane::platform {
namespace {

using testing::InWineSandbox;
using testing::RunningUnderWine;

// The firmware tests share the prefix's registry and ctest runs them in parallel processes: the
// one that writes the firmware key and the one that expects it absent take turns through a
// named mutex.
class TFirmwareKeyTurn {
public:
    TFirmwareKeyTurn() : FMutex(CreateMutexW(nullptr, FALSE, L"Local\\KorvaneFirmwareKeyTest")) {
        if (FMutex != nullptr) {
            WaitForSingleObject(FMutex, INFINITE);
        }
    }
    ~TFirmwareKeyTurn() {
        if (FMutex != nullptr) {
            ReleaseMutex(FMutex);
            CloseHandle(FMutex);
        }
    }
    TFirmwareKeyTurn(const TFirmwareKeyTurn&) = delete;
    TFirmwareKeyTurn& operator=(const TFirmwareKeyTurn&) = delete;

private:
    HANDLE FMutex;
};

TEST(WindowsDrivesTest, EveryLetterWithSpaceIsListedInLetterOrder) {
    const DWORD mask = GetLogicalDrives();
    std::vector<std::string> expected;
    for (int bit = 0; bit < 26; ++bit) {
        const auto letter = static_cast<wchar_t>(L'A' + bit);
        const unsigned type = win::DriveTypeOf(letter);
        const auto space = win::VolumeSpace(letter);
        if ((mask & (1u << bit)) != 0 && type >= DRIVE_REMOVABLE && type <= DRIVE_RAMDISK &&
            type != DRIVE_CDROM && space && !space->Empty) {
            expected.push_back(std::string(1, static_cast<char>('A' + bit)) + ":\\");
        }
    }
    const auto drives = ListDrives();
    std::vector<std::string> listed;
    for (const auto& drive : drives) {
        listed.push_back(drive.Root.string());
        EXPECT_EQ(drive.MountPoint, drive.Root.string().substr(0, 2));
        EXPECT_GT(drive.TotalBytes, 0);
        EXPECT_LE(drive.FreeBytes, drive.TotalBytes);
        // Windows keeps nothing back from the clusters it counts.
        EXPECT_EQ(drive.UsedBytes + drive.FreeBytes, drive.TotalBytes);
    }
    EXPECT_EQ(listed, expected);
}

TEST(WindowsDrivesTest, ALongPrefixAndALowerCaseLetterDescribeTheSameDrive) {
    const auto plain = FindDriveOfPath(L"C:\\");
    const auto prefixed = FindDriveOfPath(L"\\\\?\\c:\\Windows\\system32");
    ASSERT_TRUE(plain.has_value());
    ASSERT_TRUE(prefixed.has_value());
    EXPECT_EQ(prefixed->Root, std::filesystem::path(L"C:\\"));
    EXPECT_EQ(prefixed->MountPoint, plain->MountPoint);
    EXPECT_EQ(prefixed->Label, plain->Label);
    EXPECT_EQ(prefixed->Kind, plain->Kind);
    EXPECT_EQ(prefixed->SSD, plain->SSD);

    EXPECT_FALSE(FindDriveOfPath(L"Q:\\").has_value());
    EXPECT_FALSE(FindDriveOfPath(L"").has_value());
}

// What Wine 8 answers for its drives, and the fallback each answer leads to.
TEST(WindowsDrivesTest, WineAnswersAndTheFallbacksTheyTake) {
    if (!RunningUnderWine()) {
        KORVANE_SKIP_MISSING() << "pins down Wine's answers";
    }
    // Fixed drives, NTFS, empty label.
    EXPECT_EQ(win::DriveTypeOf(L'C'), static_cast<unsigned>(DRIVE_FIXED));
    EXPECT_EQ(win::VolumeLabel(L'C'), std::wstring());
    // The seek-penalty query is not supported: not known to be an SSD.
    EXPECT_FALSE(win::IncursSeekPenalty(L'C').has_value());
    // The device descriptor answers without vendor or product.
    const auto device = win::DeviceVendorProduct(L"\\\\.\\C:");
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ(device->Vendor + device->Product, "");
    // The volume reports no disk extents: no disk number, so no health query and no status.
    EXPECT_EQ(win::VolumeFirstDiskNumber(L'C'), -1);
    EXPECT_EQ(GetVolumeDisk(L"C:\\"), "");
    EXPECT_EQ(win::SystemDiskNumber(), 0);

    const auto drive = FindDriveOfPath(L"C:\\");
    ASSERT_TRUE(drive.has_value());
    EXPECT_EQ(drive->MountPoint, "C:");
    EXPECT_EQ(drive->Label, std::optional<std::string>(""));
    EXPECT_EQ(drive->Kind, TDriveKind::Fixed);
    EXPECT_FALSE(drive->SSD);
    EXPECT_EQ(drive->Vendor + drive->Product, "");
    // A letter without a drive gets no answers at all.
    EXPECT_EQ(win::DriveTypeOf(L'Q'), static_cast<unsigned>(DRIVE_NO_ROOT_DIR));
    EXPECT_FALSE(win::VolumeSpace(L'Q').has_value());
    EXPECT_FALSE(win::DeviceVendorProduct(L"\\\\.\\Q:").has_value());
}

TEST(WindowsDrivesTest, OnlyRemovableAndFixedDrivesAreHealthChecked) {
    for (const auto& drive : ListHealthCheckedDrives()) {
        const unsigned type = win::DriveTypeOf(drive.native()[0]);
        EXPECT_TRUE(type == DRIVE_REMOVABLE || type == DRIVE_FIXED) << drive;
        EXPECT_EQ(drive.native().size(), 3u) << drive;
    }
    EXPECT_EQ(QueryDiskHealth("not a number"), TDiskHealth{});
    EXPECT_EQ(QueryDiskHealth("-1"), TDiskHealth{});
}

TEST(WindowsDrivesTest, TheHealthQueryNamesThePhysicalDriveInWqlEscaping) {
    EXPECT_EQ(win::DiskDriveStatusQuery(0),
              L"SELECT * FROM Win32_DiskDrive WHERE DeviceID=\"\\\\\\\\.\\\\PHYSICALDRIVE0\"");
    EXPECT_EQ(win::DiskDriveStatusQuery(12),
              L"SELECT * FROM Win32_DiskDrive WHERE DeviceID=\"\\\\\\\\.\\\\PHYSICALDRIVE12\"");
}

// Wine's disks are found by the query but carry no Status property: the status is empty.
TEST(WindowsDrivesTest, ADiskWithoutStatusGivesTheEmptyStatus) {
    if (!RunningUnderWine()) {
        KORVANE_SKIP_MISSING() << "pins down Wine's answers";
    }
    const win::TComScope com;
    ASSERT_TRUE(com.Usable());
    const auto wmi = win::TWmiConnection::Connect(L"root\\cimv2");
    ASSERT_TRUE(wmi.has_value());
    int disks = 0;
    bool anyStatus = false;
    EXPECT_TRUE(wmi->Query(win::DiskDriveStatusQuery(0), false, [&](IWbemClassObject& disk) {
        ++disks;
        anyStatus = anyStatus || win::WmiTextProperty(disk, L"Status").has_value();
        EXPECT_TRUE(win::WmiTextProperty(disk, L"Model").has_value());
        return true;
    }));
    EXPECT_GE(disks, 1);
    EXPECT_FALSE(anyStatus);
    EXPECT_EQ(win::QueryDiskDriveStatus(0), "");
    EXPECT_EQ(win::QueryDiskDriveStatus(99), "");
}

TEST(WindowsDrivesTest, ChassisTypesAreMaskedTo16BitsBeforeTheLaptopTest) {
    const std::pair<std::int64_t, bool> cases[] = {
        {9, true},          {10, true},          {11, true},    {14, true},      {3, false},
        {0x010a0009, true}, {0x010a0002, false}, {0x89, false}, {0x1000E, true},
    };
    for (const auto& [type, laptop] : cases) {
        EXPECT_EQ(win::IsLaptopChassisType(type), laptop) << std::hex << type;
    }
}

// Wine keeps no registry copy of the table and gives a raw-table row without data; its enclosure
// reports 0x010a0002, a desktop once masked.
TEST(WindowsDrivesTest, WineGivesNoFirmwareTableSoNoSourceIsValid) {
    if (!RunningUnderWine()) {
        KORVANE_SKIP_MISSING() << "pins down Wine's answers";
    }
    const TFirmwareKeyTurn turn;
    EXPECT_FALSE(win::ReadSmBiosFromRegistryData().has_value());
    EXPECT_TRUE(win::ReadRawSmBiosWmi().empty());
    EXPECT_FALSE(win::IsLaptopChassisWmi());
    {
        const win::TComScope com;
        const auto wmi = win::TWmiConnection::Connect(L"root\\CIMV2");
        ASSERT_TRUE(wmi.has_value());
        std::vector<std::int64_t> types;
        wmi->Query(win::kEnclosureQuery, false, [&](IWbemClassObject& enclosure) {
            types = win::WmiIntegerArrayProperty(enclosure, L"ChassisTypes").value_or(types);
            return true;
        });
        ASSERT_EQ(types.size(), 1u);
        EXPECT_EQ(types[0] & 0xFFFF, 2);
    }
    for (const auto& source : FirmwareSources()) {
        const auto tables = source.Read();
        EXPECT_TRUE(tables.RawTable.empty()) << source.Name;
        EXPECT_TRUE(tables.IdFields.empty()) << source.Name;
    }
}

// The registry source reads "Allocation" first and "SMBiosData" when that is absent or empty.
class WindowsFirmwareRegistryTest : public ::testing::Test {
protected:
    static constexpr const char* kKey = "SYSTEM\\CurrentControlSet\\Services\\mssmbios\\Data";

    void SetUp() override {
        if (!InWineSandbox()) {
            KORVANE_SKIP_MISSING()
                << "writes the firmware key, which only the throw-away prefix may";
        }
        FTurn = std::make_unique<TFirmwareKeyTurn>();
    }
    void TearDown() override {
        if (FTurn != nullptr) {
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\mssmbios");
            FTurn.reset();
        }
    }
    static void SetBinary(const wchar_t* name, const std::vector<std::uint8_t>& bytes) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(
                      HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\mssmbios\\Data", 0,
                      nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
        RegCloseKey(key);
    }

    std::unique_ptr<TFirmwareKeyTurn> FTurn;
};

TEST_F(WindowsFirmwareRegistryTest, AllocationWinsAndAnEmptyOneFallsBack) {
    // A chassis structure of a notebook (type 10), then the end-of-table structure.
    const std::vector<std::uint8_t> notebook{3, 9, 0, 0, 0, 10, 0, 0, 0, 0, 0, 127, 4, 1, 0, 0, 0};
    const std::vector<std::uint8_t> desktop{3, 9, 0, 0, 0, 3, 0, 0, 0, 0, 0, 127, 4, 1, 0, 0, 0};
    SetBinary(L"SMBiosData", desktop);
    SetBinary(L"Allocation", {});
    EXPECT_EQ(win::ReadSmBiosFromRegistryData(), desktop);
    SetBinary(L"Allocation", notebook);
    EXPECT_EQ(win::ReadSmBiosFromRegistryData(), notebook);

    // The registry's table alone tells the chassis.
    const auto tables = FirmwareSources().front().Read();
    EXPECT_EQ(tables.RawTable, notebook);
    EXPECT_FALSE(tables.PortableChassis.has_value());
}

} // namespace
} // namespace korvane::platform

#endif
