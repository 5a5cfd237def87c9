#include "platform/DiskKind.h"

#include "platform/posix/BlockDeviceKind.h"

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace korvane::platform {

TDiskKind BlockDeviceKind(const std::filesystem::path& sysDevBlock, unsigned major,
                          unsigned minor) {
    namespace fs = std::filesystem;
    std::error_code error;
    auto disk =
        fs::canonical(sysDevBlock / (std::to_string(major) + ":" + std::to_string(minor)), error);
    if (error) {
        return TDiskKind::Unknown;
    }
    if (fs::exists(disk / "partition", error)) {
        disk = disk.parent_path();
    }
    // A virtio disk says it spins whatever the host stores it on: the kernel's default, not an
    // answer.
    if (fs::read_symlink(disk / "device/driver", error).filename() == "virtio_blk") {
        return TDiskKind::Unknown;
    }
    std::ifstream flag(disk / "queue/rotational");
    char rotational = 0;
    if (!(flag >> rotational)) {
        return TDiskKind::Unknown;
    }
    if (rotational == '0') {
        return TDiskKind::Solid;
    }
    return rotational == '1' ? TDiskKind::Spinning : TDiskKind::Unknown;
}

TDiskKind DiskKindOf(const std::filesystem::path& path) {
    struct stat status {};
    // Memory, network and pseudo file systems have a device number of their own, with major 0.
    if (::stat(path.c_str(), &status) != 0 || major(status.st_dev) == 0) {
        return TDiskKind::Unknown;
    }
    return BlockDeviceKind("/sys/dev/block", major(status.st_dev), minor(status.st_dev));
}

} // namespace korvane::platform
