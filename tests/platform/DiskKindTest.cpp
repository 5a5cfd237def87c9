/*
 * Checks BlockDeviceKind against a fake kernel device tree built in a scratch folder, then checks
 * that DiskKindOf answers Unknown for paths with no block device behind them. The tree holds a
 * spinning disk with a partition, a solid-state disk with a partition, a virtio disk, a disk whose
 * rotational flag is not a number, and a disk with no queue at all.
 */
#if !defined(_WIN32)

#include "platform/DiskKind.h"

#include "platform/posix/BlockDeviceKind.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;
using korvane::testing::ScratchFolder;

// The kernel's layout: /sys/dev/block/MAJOR:MINOR links to the device's folder, a partition's
// folder sits in its disk's, and the disk's queue tells whether it spins.
TEST(DiskKindTest, TheDiskUnderTheDeviceTellsWhetherItSpins) {
    ScratchFolder sys;
    // Makes the file through the scratch folder, then replaces its contents with the given text.
    const auto write = [&](const std::string& relative, const std::string& text) {
        sys.MakeFile(relative);
        std::ofstream(sys.Path() / relative) << text;
    };
    write("devices/sda/queue/rotational", "1\n");
    write("devices/sda/sda2/partition", "2\n");
    write("devices/nvme0n1/queue/rotational", "0\n");
    write("devices/nvme0n1/nvme0n1p1/partition", "1\n");
    write("devices/vda/queue/rotational", "1\n");
    sys.MakeFolder("drivers/virtio_blk");
    sys.MakeFolder("devices/virtio1");
    fs::create_directory_symlink("../../drivers/virtio_blk", sys.Path() / "devices/virtio1/driver");
    // Links resolve against the link's own folder: devices/vda/device leads to devices/virtio1,
    // whose driver link climbs two levels to drivers/virtio_blk.
    fs::create_directory_symlink("../virtio1", sys.Path() / "devices/vda/device");
    write("devices/odd/queue/rotational", "yes\n");
    sys.MakeFolder("devices/bare");
    sys.MakeFolder("dev/block");
    const std::pair<const char*, const char*> links[] = {
        {"8:0", "sda"},   {"8:2", "sda/sda2"}, {"259:0", "nvme0n1"}, {"259:1", "nvme0n1/nvme0n1p1"},
        {"254:0", "vda"}, {"1:1", "odd"},      {"1:2", "bare"}};
    for (const auto& [number, device] : links) {
        // Each number link, such as dev/block/8:2, climbs two levels to the scratch root and leads
        // to devices/sda/sda2, so a partition resolves inside its disk's folder.
        fs::create_directory_symlink(fs::path("../../devices") / device,
                                     sys.Path() / "dev/block" / number);
    }

    const struct {
        unsigned Major;
        unsigned Minor;
        TDiskKind Kind;
    } cases[] = {{8, 0, TDiskKind::Spinning},
                 {8, 2, TDiskKind::Spinning},
                 {259, 0, TDiskKind::Solid},
                 {259, 1, TDiskKind::Solid},
                 // A virtio disk claims to spin whatever stores it.
                 {254, 0, TDiskKind::Unknown},
                 {1, 1, TDiskKind::Unknown},
                 {1, 2, TDiskKind::Unknown},
                 {7, 7, TDiskKind::Unknown}};
    // 8:2 is Spinning through its disk's queue. 1:1 is Unknown because its flag reads "yes", 1:2
    // is Unknown with no queue, and 7:7 is Unknown with no link at all.
    for (const auto& c : cases) {
        EXPECT_EQ(BlockDeviceKind(sys.Path() / "dev/block", c.Major, c.Minor), c.Kind)
            << c.Major << ":" << c.Minor;
    }
}

TEST(DiskKindTest, PathsOnNoBlockDeviceAreOfUnknownKind) {
    ScratchFolder scratch;
    EXPECT_EQ(DiskKindOf("/proc/self"), TDiskKind::Unknown);
    EXPECT_EQ(DiskKindOf(scratch.Path() / "missing"), TDiskKind::Unknown);
}

} // namespace
} // namespace korvane::platform

#endif
