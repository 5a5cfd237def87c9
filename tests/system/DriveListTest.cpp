#include "platform/Drives.h"
#include "support/ScratchFolder.h"
#include "system/DriveStatus.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korvane {
namespace {

// The live drive list of the machine the tests run on.
TEST(DriveListTest, ThisMachineListsUsableFileSystemsOnly) {
    const auto drives = GetDriveList();
    ASSERT_FALSE(drives.empty());
    for (const auto& drive : drives) {
        const auto path = drive.Path.string();
        EXPECT_FALSE(path.starts_with("/proc") || path.starts_with("/sys")) << path;
        EXPECT_GT(drive.TotalSpace, 0) << path;
        EXPECT_LE(drive.FreeSpace, drive.TotalSpace) << path;
#ifdef _WIN32
        // "X:\" is captioned "(X:)".
        EXPECT_TRUE(drive.Caption.ends_with("(" + path.substr(0, 2) + ")")) << drive.Caption;
#else
        EXPECT_TRUE(drive.Caption.ends_with("(" + path + ")")) << drive.Caption;
#endif
        EXPECT_FALSE(drive.Details.empty()) << path;
    }
    EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end(),
                               [](const auto& a, const auto& b) { return a.Path < b.Path; }));
}

TEST(DriveListTest, DriveInfoDescribesTheDriveHoldingAPath) {
    testing::ScratchFolder scratch;
    const auto file = scratch.MakeFile("a/b.bin", 10);
    TDriveInfo info;
    info.Caption = "stale";
    GetDriveInfo(file, info);
    ASSERT_GT(info.TotalSpace, 0);
    const auto drives = GetDriveList();
    EXPECT_TRUE(std::any_of(drives.begin(), drives.end(),
                            [&](const auto& drive) { return drive.Path == info.Path; }));

#ifndef _WIN32
    GetDriveInfo("/proc/self", info);
    EXPECT_EQ(info.TotalSpace, 0);
    EXPECT_TRUE(info.Caption.empty());
#endif
}

TEST(DriveListTest, HealthTextsFollowTheDiskVerdict) {
    EXPECT_EQ(SmartVerdictText(true, true, false), "OK");
    EXPECT_EQ(SmartVerdictText(true, true, true), "Pred Fail");
    EXPECT_EQ(SmartVerdictText(true, false, true), "");
    EXPECT_EQ(SmartVerdictText(false, false, false), "");
    // Asked twice, the second answer comes from the cache and agrees.
    for (const auto& drive : GetDriveList()) {
        EXPECT_EQ(GetDriveStatus(drive.Path), drive.Status);
    }
}

} // namespace
} // namespace korvane
