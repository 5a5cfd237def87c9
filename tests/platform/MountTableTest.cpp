#ifndef _WIN32

#include "platform/posix/MountTable.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace korvane::platform {
namespace {

// ctest sets KORVANE_SOURCE_DIR; run by hand, the executable needs it too.
fs::path Machine(std::string_view name) {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    EXPECT_NE(source, nullptr);
    return fs::path(source != nullptr ? source : ".") / "tests/data/drives" / name;
}

// Writes one file of a made-up machine, with the folders it needs.
void WriteFile(const fs::path& file, std::string_view text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

struct TExpected {
    std::string_view MountPoint;
    TDriveKind Kind;
    bool SSD;
    std::string_view Label;
    std::string_view Vendor;
    std::string_view Product;
    std::vector<std::string> Disks;
};

void ExpectVolumes(std::string_view machine, const std::vector<TExpected>& expected) {
    const auto volumes = ReadMountedVolumes(Machine(machine));
    ASSERT_EQ(volumes.size(), expected.size()) << machine;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const auto& v = volumes[i];
        const auto& e = expected[i];
        EXPECT_EQ(v.MountPoint, e.MountPoint);
        EXPECT_EQ(v.Kind, e.Kind) << v.MountPoint;
        EXPECT_EQ(v.SSD, e.SSD) << v.MountPoint;
        EXPECT_EQ(v.Label, e.Label) << v.MountPoint;
        EXPECT_EQ(v.Vendor, e.Vendor) << v.MountPoint;
        EXPECT_EQ(v.Product, e.Product) << v.MountPoint;
        EXPECT_EQ(v.Disks, e.Disks) << v.MountPoint;
    }
}

// An NVMe laptop with LUKS and LVM, two USB disks (one without the removable flag), snaps, a
// home folder bound elsewhere, an sshfs share, desktop FUSE helpers and RAM file systems.
TEST(MountTableTest, LaptopWithNvmeLvmAndUsbDisks) {
    using enum TDriveKind;
    const std::string samsung = "Samsung SSD 970 EVO Plus 1TB";
    ExpectVolumes(
        "laptop",
        {
            {"/", Fixed, true, "", "", samsung, {"nvme0n1"}},
            {"/boot", Fixed, true, "", "", samsung, {"nvme0n1"}},
            {"/boot/efi", Fixed, true, "EFI", "", samsung, {"nvme0n1"}},
            {"/home", Fixed, true, "", "", samsung, {"nvme0n1"}},
            {"/home/alex/remote", Network, false, "", "", "", {}},
            {"/media/alex/Backup", Removable, false, "Backup", "WD", "Elements_25A2", {"sdb"}},
            {"/media/alex/KINGSTON 32G",
             Removable,
             false,
             "KINGSTON 32G",
             "Kingston",
             "DataTraveler 3.0",
             {"sda"}},
            {"/mnt/ramdisk", RamDisk, false, "", "", "", {}},
            {"/tmp", RamDisk, false, "", "", "", {}},
        });
}

// A server with its root on RAID 1 over two ATA disks, btrfs subvolumes, NFS and SMB shares,
// a container layer, an optical disc, a zram-backed file system and ZFS pools with datasets. The
// ATA disks' vendor is the placeholder of the SCSI translation: no vendor.
TEST(MountTableTest, ServerWithRaidBtrfsAndShares) {
    using enum TDriveKind;
    ExpectVolumes("server", {
                                {"/", Fixed, false, "root", "", "ST2000DM008-2FR1", {"sda", "sdb"}},
                                {"/data", Fixed, true, "data", "", "INTEL SSDSC2KB96", {"sdc"}},
                                {"/home", Fixed, false, "", "", "", {}},
                                {"/mnt/nfs", Network, false, "", "", "", {}},
                                {"/mnt/share", Network, false, "", "", "", {}},
                                {"/mnt/zram", RamDisk, false, "", "", "", {"zram0"}},
                                {"/tank", Fixed, false, "", "", "", {}},
                            });
    TMountedVolume volume;
    ASSERT_TRUE(FindVolumeOfPath(Machine("server"), "/tank/media/film.mkv", volume));
    EXPECT_EQ(volume.MountPoint, "/tank");
    ASSERT_TRUE(FindVolumeOfPath(Machine("server"), "/data/.snapshots/1", volume));
    EXPECT_EQ(volume.MountPoint, "/data");
}

TEST(MountTableTest, PathsFindTheFileSystemThatHoldsThem) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/home/alex/Documents/a.txt", "/home"},
        {"/srv/shared/x", "/home"},
        {"/boot/efi/EFI", "/boot/efi"},
        {"/boot/efix", "/boot"},
        {"/media/alex/KINGSTON 32G/", "/media/alex/KINGSTON 32G"},
        {"/usr/bin", "/"},
    };
    for (const auto& [path, mountPoint] : cases) {
        TMountedVolume volume;
        ASSERT_TRUE(FindVolumeOfPath(Machine("laptop"), path, volume)) << path;
        EXPECT_EQ(volume.MountPoint, mountPoint) << path;
    }
    TMountedVolume volume;
    EXPECT_FALSE(FindVolumeOfPath(Machine("laptop"), "/proc/1/status", volume));
    EXPECT_FALSE(FindVolumeOfPath(Machine("laptop"), "/snap/core22/1380/bin", volume));
}

// Ten device-mapper devices that each name all ten, and a partition of one SSD, as members: a
// cycle with a fan-out of ten, which is walked through each device once.
TEST(MountTableTest, MemberCyclesAreWalkedOnce) {
    testing::ScratchFolder machine;
    const auto root = machine.Path();
    WriteFile(root / "proc/self/mountinfo", "28 1 253:0 / / rw - ext4 /dev/mapper/ring rw\n");
    WriteFile(root / "sys/block/sda/dev", "8:0\n");
    WriteFile(root / "sys/block/sda/queue/rotational", "0\n");
    WriteFile(root / "sys/block/sda/sda1/dev", "8:1\n");
    WriteFile(root / "sys/block/sda/sda1/partition", "1\n");
    for (int i = 0; i < 10; ++i) {
        const auto device = root / "sys/block" / ("dm-" + std::to_string(i));
        WriteFile(device / "dev", "253:" + std::to_string(i) + "\n");
        WriteFile(device / "slaves/sda1", "");
        for (int j = 0; j < 10; ++j) {
            WriteFile(device / "slaves" / ("dm-" + std::to_string(j)), "");
        }
    }
    const auto volumes = ReadMountedVolumes(root);
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].MountPoint, "/");
    EXPECT_EQ(volumes[0].Kind, TDriveKind::Fixed);
    EXPECT_TRUE(volumes[0].SSD);
    EXPECT_EQ(volumes[0].Disks, std::vector<std::string>{"sda"});
}

// Disks sda to sdf, each with one partition: sda1 is 8:1, sdb1 8:17, and so on.
void WriteDisks(const fs::path& root) {
    for (int disk = 0; disk < 6; ++disk) {
        const std::string name = std::string("sd") + static_cast<char>('a' + disk);
        const auto folder = root / "sys/block" / name;
        WriteFile(folder / "dev", "8:" + std::to_string(16 * disk) + "\n");
        WriteFile(folder / (name + "1") / "dev", "8:" + std::to_string(16 * disk + 1) + "\n");
        WriteFile(folder / (name + "1") / "partition", "1\n");
    }
}

// Only what a path can reach is listed: sdc1 mounted on top of sdb1 at /mnt/data, and /media/usb
// mounted over the folder that holds sdd1's mount. /sys and /run come before the root they sit
// on, as they do after the initial RAM disk moved them there, and are not hidden by it.
TEST(MountTableTest, MountsHiddenByLaterOnesAreLeftOut) {
    testing::ScratchFolder machine;
    const auto root = machine.Path();
    WriteDisks(root);
    WriteFile(root / "proc/self/mountinfo",
              "22 28 0:21 / /sys rw - sysfs sysfs rw\n"
              "26 28 0:24 / /run rw - tmpfs tmpfs rw\n"
              "28 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
              "40 28 8:17 / /mnt/data rw - ext4 /dev/sdb1 rw\n"
              "41 40 8:33 / /mnt/data rw - ext4 /dev/sdc1 rw\n"
              "42 28 8:49 / /media/usb/inner rw - ext4 /dev/sdd1 rw\n"
              "43 28 8:65 / /media/usb rw - vfat /dev/sde1 rw\n"
              "44 26 8:81 / /run/media/alex/Stick rw - vfat /dev/sdf1 rw\n");
    const std::pair<std::string_view, std::string> listed[] = {
        {"/", "sda"},
        {"/media/usb", "sde"},
        {"/mnt/data", "sdc"},
        {"/run/media/alex/Stick", "sdf"},
    };
    const auto volumes = ReadMountedVolumes(root);
    ASSERT_EQ(volumes.size(), std::size(listed));
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        EXPECT_EQ(volumes[i].MountPoint, listed[i].first);
        EXPECT_EQ(volumes[i].Disks, std::vector<std::string>{listed[i].second});
    }
    const std::pair<std::string_view, std::string_view> paths[] = {
        {"/mnt/data/file", "/mnt/data"},
        {"/media/usb/inner/file", "/media/usb"},
        {"/run/media/alex/Stick/file", "/run/media/alex/Stick"},
    };
    for (const auto& [path, mountPoint] : paths) {
        TMountedVolume volume;
        ASSERT_TRUE(FindVolumeOfPath(root, path, volume)) << path;
        EXPECT_EQ(volume.MountPoint, mountPoint) << path;
    }
    TMountedVolume volume;
    EXPECT_TRUE(FindVolumeOfPath(root, "/mnt/data", volume));
    EXPECT_EQ(volume.Disks, std::vector<std::string>{"sdc"});
    EXPECT_FALSE(FindVolumeOfPath(root, "/run/user", volume));
}

TEST(MountTableTest, MalformedAndMissingTablesGiveNothing) {
    const auto mounts =
        ParseMountInfo("garbage\n"
                       "1 2 3\n"
                       "36 35 98:0 /mnt1 /mnt2 rw - ext3\n"
                       "\n"
                       "36 35 98:0 / relative rw - ext3 /dev/x rw\n"
                       "36 35 8:1 / /a\\040b\\ rw,noatime master:1 - ext4 /dev/x ro\n");
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(mounts[0].MountPoint, "/a b\\");
    EXPECT_EQ(mounts[0].Device, "8:1");
    EXPECT_FALSE(mounts[0].ReadOnly);

    testing::ScratchFolder empty;
    EXPECT_TRUE(ReadMountedVolumes(empty.Path()).empty());
}

} // namespace
} // namespace korvane::platform

#endif
