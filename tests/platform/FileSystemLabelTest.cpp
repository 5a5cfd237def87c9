#ifndef _WIN32

#include "platform/posix/FileSystemLabel.h"

#include "platform/Drives.h"
#include "support/IsolatedChild.h"
#include "support/RequireAll.h"
#include "support/ScratchFolder.h"
#include "system/DrivesPageRules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace korvane::platform {
namespace {

TEST(FileSystemLabelTest, ByLabelLinksNameTheLabelOfTheirDevice) {
    testing::ScratchFolder root;
    const auto links = root.MakeFolder("dev/disk/by-label");
    fs::create_symlink("../../sdb1", links / "My\\x20Disk");
    fs::create_symlink("../../sda2", links / "SYSTEM");
    EXPECT_EQ(LinkedLabel(root.Path(), "sdb1"), "My Disk");
    EXPECT_EQ(LinkedLabel(root.Path(), "sda2"), "SYSTEM");
    EXPECT_EQ(LinkedLabel(root.Path(), "sdc1"), "");
    EXPECT_EQ(LinkedLabel(root.Path(), ""), "");
    testing::ScratchFolder withoutUdev;
    EXPECT_EQ(LinkedLabel(withoutUdev.Path(), "sdb1"), "");
}

// Unmounts what it mounted, also when an expectation failed first. The test program mounts in a
// mount namespace of its own, so the mount is seen by nothing else and goes with the program.
class TLoopMount {
public:
    TLoopMount(const fs::path& image, const fs::path& folder) : FFolder(folder) {
        Mounted =
            testing::OwnMountNamespace() && std::system(("mount -o loop '" + image.string() +
                                                         "' '" + folder.string() + "' 2>/dev/null")
                                                            .c_str()) == 0;
    }
    ~TLoopMount() {
        if (Mounted) {
            EXPECT_EQ(std::system(("umount '" + FFolder.string() + "'").c_str()), 0);
        }
    }
    TLoopMount(const TLoopMount&) = delete;
    TLoopMount& operator=(const TLoopMount&) = delete;

    bool Mounted = false;

private:
    fs::path FFolder;
};

// What a command printed.
std::string Output(const std::string& command) {
    std::string text;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            text.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return text;
}

// Without udev's database, as in this container, the label comes from the file system itself.
// Its figures are those df shows, made of the same statvfs figures by another program; the image
// keeps a tenth of its blocks for root, which are in df's Size but neither Used nor Avail.
TEST(FileSystemLabelTest, ALoopMountedExt4ImageGivesItsLabelAndDfsFigures) {
    if (::geteuid() != 0 || std::system("command -v mkfs.ext4 >/dev/null 2>&1") != 0) {
        KORVANE_SKIP_MISSING() << "needs root and mkfs.ext4 to mount an image";
    }
    testing::ScratchFolder scratch;
    const auto image = scratch.MakeFile("disk.img", 8 << 20);
    const auto folder = scratch.MakeFolder("disk");
    ASSERT_EQ(
        std::system(("mkfs.ext4 -q -m 10 -L 'Korvane Disk' '" + image.string() + "'").c_str()), 0);
    TLoopMount mount(image, folder);
    if (!mount.Mounted) {
        KORVANE_SKIP_MISSING() << "no loop device, or no mount namespace, to mount the image in";
    }
    { std::ofstream(folder / "filled", std::ios::binary) << std::string(1 << 20, 'x'); }
    ::sync();
    EXPECT_EQ(ReadFileSystemLabel(folder.string()), "Korvane Disk");
    const auto drive = FindDriveOfPath(folder);
    ASSERT_TRUE(drive.has_value());
    EXPECT_EQ(drive->MountPoint, folder.string());
    EXPECT_EQ(drive->Label, std::optional<std::string>("Korvane Disk"));

    std::istringstream df(
        Output("df -B1 --output=size,used,avail,pcent '" + folder.string() + "'"));
    std::string heading;
    std::getline(df, heading);
    std::int64_t size = -1, used = -1, avail = -1;
    int percent = -1;
    char percentSign = 0;
    df >> size >> used >> avail >> percent >> percentSign;
    ASSERT_EQ(percentSign, '%') << heading;
    ASSERT_LT(used + avail, size) << "no blocks reserved: " << heading;
    EXPECT_EQ(drive->TotalBytes, size);
    EXPECT_EQ(drive->UsedBytes, used);
    EXPECT_EQ(drive->FreeBytes, avail);
    EXPECT_EQ(UsedPercent(drive->UsedBytes, drive->FreeBytes), percent);
}

// A share whose server never answers: a FUSE file system of a network kind ("fuse.sshfs") whose
// device is never read, so every question to it waits. The drive list leaves it out after its time
// limit instead of waiting with it; a list that waited would hang the child until its alarm.
TEST(FileSystemLabelTest, AShareThatNeverAnswersIsLeftOutOfTheDriveList) {
    testing::ScratchFolder scratch;
    const auto folder = scratch.MakeFolder("share");
    testing::TChildLimits limits;
    limits.OwnMounts = true;
    std::string whyNot;
    const auto seen = testing::RunIsolated(
        limits,
        [&]() -> std::string {
            ::alarm(60);
            const int device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
            const auto options =
                "fd=" + std::to_string(device) + ",rootmode=40000,user_id=0,group_id=0,allow_other";
            if (device < 0 || ::mount("korvane-test", folder.c_str(), "fuse.sshfs",
                                      MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
                return "no FUSE mount";
            }
            std::string text;
            for (const auto& drive : ListDrives()) {
                text += drive.MountPoint == folder.string() ? "listed" : "";
            }
            // Ends the connection: the question still waiting is answered, and its thread ends.
            ::close(device);
            ::umount2(folder.c_str(), MNT_DETACH);
            return text.empty() ? "left out" : text;
        },
        whyNot);
    if (!seen) {
        KORVANE_SKIP_MISSING() << whyNot;
    }
    if (*seen == "no FUSE mount") {
        KORVANE_SKIP_MISSING() << "no FUSE device to stand in for a share";
    }
    EXPECT_EQ(*seen, "left out");
}

} // namespace
} // namespace korvane::platform

#endif
