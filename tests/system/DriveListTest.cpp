/*
 * Tests the drive list against the live machine and against hand-made platform facts. The live
 * tests check only rules every listed drive keeps. DescribeDrive and DiskHealthVerdict get fixed
 * facts whose captions, details, models, icons and verdicts are known exactly.
 */
#include "system/DriveList.h"

#include "support/RequireAll.h"
#include "support/ScratchFolder.h"
#include "system/DriveStatus.h"
#include "tests/platform/UnderWine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korvane {
namespace {

using platform::TDriveKind;

// The live drive list of the machine the tests run on.
TEST(DriveListTest, ThisMachineListsUsableFileSystemsOnly) {
    const auto drives = GetDriveList();
    ASSERT_FALSE(drives.empty());
    for (const auto& drive : drives) {
        const auto path = drive.Path.string();
        // Pseudo file systems such as /proc and /sys must not be listed.
        EXPECT_FALSE(path.starts_with("/proc") || path.starts_with("/sys")) << path;
        EXPECT_GT(drive.TotalSpace, 0) << path;
        // Used plus free may fall short of the total, since reserved space is in neither figure,
        // but it must not exceed it.
        EXPECT_LE(drive.UsedSpace + drive.FreeSpace, drive.TotalSpace) << path;
#ifdef _WIN32
        // "X:\" is captioned "(X:)".
        EXPECT_TRUE(drive.Caption.ends_with("(" + path.substr(0, 2) + ")")) << drive.Caption;
#else
        EXPECT_TRUE(drive.Caption.ends_with("(" + path + ")")) << drive.Caption;
#endif
        EXPECT_FALSE(drive.Details.empty()) << path;
    }
    // The list comes sorted by path.
    EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end(),
                               [](const auto& a, const auto& b) { return a.Path < b.Path; }));
}

TEST(DriveListTest, DriveInfoDescribesTheDriveHoldingAPath) {
    testing::ScratchFolder scratch;
    const auto file = scratch.MakeFile("a/b.bin", 10);
    TDriveInfo info;
    // The stale caption lets the checks at the end show that a failed lookup clears what an
    // earlier record left.
    info.Caption = "stale";
    GetDriveInfo(file, info);
    ASSERT_GT(info.TotalSpace, 0);
    const auto drives = GetDriveList();
    // The drive found for the file must be one of the listed drives, matched by root path.
    EXPECT_TRUE(std::any_of(drives.begin(), drives.end(),
                            [&](const auto& drive) { return drive.Path == info.Path; }));

    // A path on no usable drive leaves the record cleared.
#ifdef _WIN32
    GetDriveInfo(L"Q:\\", info);
#else
    // /proc/self lies on a pseudo file system that the list leaves out.
    GetDriveInfo("/proc/self", info);
#endif
    EXPECT_EQ(info.TotalSpace, 0);
    EXPECT_TRUE(info.Caption.empty());
}

// The drives of the fixture machines and the Windows drives as their platforms report them.
TEST(DriveListTest, RecordsAreMadeOfThePlatformFacts) {
    struct TCase {
        platform::TDriveFacts Facts;
        std::string_view Caption;
        std::string_view Details;
        std::string_view Model;
        std::string_view IconName;
    };
    // Model text is trimmed, runs of blanks collapse and underscores turn into blanks, so vendor
    // WD with product Elements_25A2 gives WDElements 25A2. A caption is the label, a blank and the
    // bracketed root; when the label is left out with {}, it is just the bracketed root, as in
    // (/).
    const TCase cases[] = {
        {{"/",
          "/",
          TDriveKind::Fixed,
          true,
          {},
          "",
          "Samsung SSD 970 EVO Plus 1TB   ",
          500,
          380,
          100},
         "(/)",
         "Fixed SSD",
         "Samsung SSD 970 EVO Plus 1TB",
         "drive-harddisk-solidstate"},
        {{"/media/alex/Backup", "/media/alex/Backup", TDriveKind::Removable, false, "Backup", "WD",
          "Elements_25A2", 500, 380, 100},
         "Backup (/media/alex/Backup)",
         "Removable media",
         "WDElements 25A2",
         "drive-removable-media"},
        {{"/media/alex/KINGSTON 32G", "/media/alex/KINGSTON 32G", TDriveKind::Removable, false,
          "KINGSTON 32G", "Kingston", "DataTraveler 3.0", 500, 380, 100},
         "KINGSTON 32G (/media/alex/KINGSTON 32G)",
         "Removable media",
         "KingstonDataTraveler 3.0",
         "drive-removable-media"},
        {{"/", "/", TDriveKind::Fixed, false, "root", "", "ST2000DM008-2FR1", 500, 380, 100},
         "root (/)",
         "Fixed HDD",
         "ST2000DM008-2FR1",
         "drive-harddisk"},
        {{"/mnt/nfs", "/mnt/nfs", TDriveKind::Network, false, {}, "", "", 500, 380, 100},
         "(/mnt/nfs)",
         "Network share",
         "",
         "folder-remote"},
        {{"/tmp", "/tmp", TDriveKind::RamDisk, false, {}, "", "", 500, 380, 100},
         "(/tmp)",
         "RAM disk",
         "",
         "media-memory"},
        // Windows names an unlabelled volume by its empty label: the caption starts with a blank.
        {{"C:\\", "C:", TDriveKind::Fixed, false, "", "", "", 500, 380, 100},
         " (C:)",
         "Fixed HDD",
         "",
         "drive-harddisk"},
        {{"D:\\", "D:", TDriveKind::Removable, false, "Stick", "SanDisk ", "Cruzer  Blade   ", 500,
          380, 100},
         "Stick (D:)",
         "Removable media",
         "SanDiskCruzer Blade",
         "drive-removable-media"},
    };
    for (const auto& c : cases) {
        // The space figures 500, 380 and 100 pass through unchanged. Facts alone carry no health,
        // so the status stays unknown.
        const auto info = DescribeDrive(c.Facts);
        EXPECT_EQ(info.Caption, c.Caption);
        EXPECT_EQ(info.Details, c.Details) << c.Caption;
        EXPECT_EQ(info.Model, c.Model) << c.Caption;
        EXPECT_EQ(info.IconName, c.IconName) << c.Caption;
        EXPECT_EQ(info.Path, c.Facts.Root) << c.Caption;
        EXPECT_EQ(info.SSD, c.Facts.SSD) << c.Caption;
        EXPECT_EQ(info.TotalSpace, 500) << c.Caption;
        EXPECT_EQ(info.UsedSpace, 380) << c.Caption;
        EXPECT_EQ(info.FreeSpace, 100) << c.Caption;
        EXPECT_FALSE(info.Status.Known()) << c.Caption;
    }
}

TEST(DriveListTest, HealthFollowsTheDiskVerdict) {
    using enum THealthSeverity;
    // A SMART state, when present, decides the verdict. With its first two flags set, the third
    // flag picks OK/Good or Pred Fail/Warning, and the two states shown with those flags cleared
    // give the empty verdict. Without a SMART state, the reported word decides: Degraded warns,
    // Error fails, OK is good and an empty word gives the empty verdict.
    const std::pair<platform::TDiskHealth, TDriveHealth> cases[] = {
        {{platform::TSmartState{true, true, false}, ""}, {"OK", Good}},
        {{platform::TSmartState{true, true, true}, ""}, {"Pred Fail", Warning}},
        {{platform::TSmartState{true, false, true}, ""}, {}},
        {{platform::TSmartState{false, false, false}, ""}, {}},
        {{std::nullopt, "Degraded"}, {"Degraded", Warning}},
        {{std::nullopt, "Error"}, {"Error", Failing}},
        {{std::nullopt, "OK"}, {"OK", Good}},
        {{std::nullopt, ""}, {}},
    };
    for (const auto& [health, expected] : cases) {
        // The streamed reason is empty for the SMART cases, which carry no reported word.
        EXPECT_EQ(DiskHealthVerdict(health), expected) << health.ReportedStatus;
    }
}

#ifdef _WIN32
// Wine's C: reports no label, no seek penalty, no model and no disk extents.
TEST(DriveListTest, WineDriveIsAnUnnamedFixedDiskWithoutModelOrHealth) {
    // Off Wine this test skips, or fails when KORVANE_REQUIRE_ALL=1.
    if (!testing::RunningUnderWine()) {
        KORVANE_SKIP_MISSING() << "pins down Wine's answers";
    }
    TDriveInfo info;
    GetDriveInfo(L"C:\\", info);
    EXPECT_EQ(info.Caption, " (C:)");
    EXPECT_EQ(info.Details, "Fixed HDD");
    EXPECT_FALSE(info.SSD);
    EXPECT_EQ(info.Model, "");
    EXPECT_FALSE(info.Status.Known());
    EXPECT_EQ(info.IconName, "drive-harddisk");
}
#endif

} // namespace
} // namespace korvane
