/*
 * Decides whether a folder can be read straight from the raw NTFS volume under it, and if so names
 * the device or image file and the folder's path inside that volume. It reads this process's mount
 * table, finds the mount holding the folder, and stops at the first check that fails, putting the
 * reason in `why`. The checks are, in order: file system type, a mount that shows a subfolder
 * instead of the volume's top, another mount nested below the folder, a source that is not an
 * absolute path to a regular file or block device, and no read access.
 */
#include "platform/NtfsVolumeSource.h"

#include "base/TextEncoding.h"
#include "platform/posix/MountTable.h"

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::platform {

namespace {

// "fuse" and "fuseblk" are generic types, so a match only says an NTFS volume is possible, not
// that one is there.
bool MayHoldNtfs(const std::string& type) {
    return type == "ntfs3" || type == "ntfs" || type == "fuseblk" || type == "fuse" ||
           type == "fuse.ntfs-3g";
}

bool IsBelow(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    const auto relative = inner.lexically_relative(outer);
    // Purely lexical, with no links resolved: "/a/b" against "/a" gives "b" and counts; "/a"
    // itself gives "." and does not; a sibling gives a path starting with "..".
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

} // namespace

std::optional<TNtfsVolumeSource> FindNtfsVolumeSource(const std::filesystem::path& folder,
                                                      std::string& why) {
    std::ifstream file("/proc/self/mountinfo");
    std::stringstream text;
    text << file.rdbuf();
    const auto mounts = ParseMountInfo(text.str());
    const TMountEntry* mount = FindHoldingMount(mounts, folder);
    if (mount == nullptr || !MayHoldNtfs(mount->FsType)) {
        why = "not on an NTFS mount";
        return std::nullopt;
    }
    if (mount->Root != "/") {
        why = "the mount shows a folder of its volume, not its top";
        return std::nullopt;
    }
    // Anything mounted strictly below the folder comes from another file system, so the volume
    // alone would not show what the folder holds.
    for (const TMountEntry& other : mounts) {
        if (&other != mount && IsBelow(other.MountPoint, folder)) {
            why = "another file system is mounted below the folder";
            return std::nullopt;
        }
    }
    // Only a file or a block device is opened: a pipe or a share's name never is.
    struct stat status {};
    const std::filesystem::path device = mount->Source;
    if (!device.is_absolute() || ::stat(device.c_str(), &status) != 0 ||
        !(S_ISREG(status.st_mode) || S_ISBLK(status.st_mode))) {
        why = "the mount's source is not a device or image";
        return std::nullopt;
    }
    if (::access(device.c_str(), R_OK) != 0) {
        why = "the volume's device may not be read by this user";
        return std::nullopt;
    }
    TNtfsVolumeSource source{device, {}};
    // One UTF-16 name for each component from the mount point down to the folder; the mount point
    // itself gives ".", which is skipped, so `Below` stays empty for the volume's top.
    for (const auto& name : folder.lexically_relative(mount->MountPoint)) {
        if (name != ".") {
            source.Below.push_back(Utf8ToUtf16(name.native()));
        }
    }
    return source;
}

} // namespace korvane::platform
