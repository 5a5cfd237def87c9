/*
 * Decides whether a child folder is the root of a mount, using two open folder descriptors.
 * ReadMountFacts first asks statx, which can report a mount-root attribute and a mount id. When
 * statx gives no id, it tries name_to_handle_at, then the mnt_id line of /proc/self/fdinfo;
 * neither of these can set the mount-root flag. CompareMounts reads the child first and stops if
 * statx already marks it a mount root, otherwise it compares the two ids.
 */
#include "platform/posix/MountCheck.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::platform {

namespace {

struct TMountFacts {
    std::optional<std::uint64_t> MountId;
    bool MountRoot = false;
};

std::optional<std::uint64_t> MountIdFromHandle(int fd) {
    // With no room for the handle the call fails with EOVERFLOW but still reports the mount id.
    alignas(file_handle) unsigned char storage[sizeof(file_handle) + 8] = {};
    auto* handle = reinterpret_cast<file_handle*>(storage);
    handle->handle_bytes = 0;
    int mountId = -1;
    if (::name_to_handle_at(fd, "", handle, &mountId, AT_EMPTY_PATH) != 0 && errno != EOVERFLOW) {
        return std::nullopt;
    }
    // mountId starts at -1, so a call that never filled it in is caught here.
    if (mountId < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(mountId);
}

std::optional<std::uint64_t> MountIdFromFdInfo(int fd) {
    const std::string path = "/proc/self/fdinfo/" + std::to_string(fd);
    std::FILE* file = std::fopen(path.c_str(), "re");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::optional<std::uint64_t> id;
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        unsigned long long value = 0;
        // The format's literal prefix makes every other fdinfo line fail to match; the first
        // mnt_id line wins.
        if (std::sscanf(line, "mnt_id: %llu", &value) == 1) {
            id = value;
            break;
        }
    }
    std::fclose(file);
    return id;
}

TMountFacts ReadMountFacts(int fd) {
    TMountFacts facts;
    struct statx status {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, &status) == 0) {
        // The attribute bit counts only when the mask says the kernel reports it; otherwise a
        // clear bit proves nothing.
        facts.MountRoot = (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                          (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
        if ((status.stx_mask & STATX_MNT_ID) != 0) {
            facts.MountId = status.stx_mnt_id;
            return facts;
        }
    }
    // Reached when statx fails or gives no mount id; MountRoot then stays false unless statx set
    // it.
    facts.MountId = MountIdFromHandle(fd);
    if (!facts.MountId) {
        facts.MountId = MountIdFromFdInfo(fd);
    }
    return facts;
}

} // namespace

TMountVerdict CompareMounts(int parentFd, int childFd) {
    const auto child = ReadMountFacts(childFd);
    if (child.MountRoot) {
        return TMountVerdict::MountRoot;
    }
    const auto parent = ReadMountFacts(parentFd);
    if (!child.MountId || !parent.MountId) {
        return TMountVerdict::Unknown;
    }
    // Different ids mean the child lies on a mount other than its parent's, so it counts as a
    // mount root.
    return *child.MountId == *parent.MountId ? TMountVerdict::SameMount : TMountVerdict::MountRoot;
}

} // namespace korvane::platform
