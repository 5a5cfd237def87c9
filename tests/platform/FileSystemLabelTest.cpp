#ifndef _WIN32

#include "platform/posix/FileSystemLabel.h"

#include "platform/Drives.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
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

// Unmounts what it mounted, also when an expectation failed first.
class TLoopMount {
public:
    TLoopMount(const fs::path& image, const fs::path& folder) : FFolder(folder) {
        Mounted = std::system(("mount -o loop '" + image.string() + "' '" + folder.string() +
                               "' 2>/dev/null")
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

// Without udev's database, as in this container, the label comes from the file system itself.
TEST(FileSystemLabelTest, ALoopMountedExt4ImageGivesItsLabel) {
    if (::geteuid() != 0 || std::system("command -v mkfs.ext4 >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "needs root and mkfs.ext4 to mount an image";
    }
    testing::ScratchFolder scratch;
    const auto image = scratch.MakeFile("disk.img", 8 << 20);
    const auto folder = scratch.MakeFolder("disk");
    ASSERT_EQ(std::system(("mkfs.ext4 -q -L 'Korvane Disk' '" + image.string() + "'").c_str()), 0);
    TLoopMount mount(image, folder);
    if (!mount.Mounted) {
        GTEST_SKIP() << "no loop device to mount the image on";
    }
    EXPECT_EQ(ReadFileSystemLabel(folder.string()), "Korvane Disk");
    const auto drive = FindDriveOfPath(folder);
    ASSERT_TRUE(drive.has_value());
    EXPECT_EQ(drive->MountPoint, folder.string());
    EXPECT_EQ(drive->Label, std::optional<std::string>("Korvane Disk"));
}

} // namespace
} // namespace korvane::platform

#endif
