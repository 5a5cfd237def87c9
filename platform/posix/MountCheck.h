#pragma once

// Telling a mount point from an ordinary folder without openat2: a bind mount of a folder of the
// same file system has the same device number as its parent, so only the mount itself tells.
namespace korvane::platform {

enum class TMountVerdict {
    SameMount, // the child folder belongs to the parent's mount
    MountRoot, // the child folder is the root of a mount
    Unknown,   // no way to tell on this system
};

// Compares the mounts of two open folders, the child directly inside the parent. Asks statx for
// the mount id (Linux 5.8), then name_to_handle_at (2.6.39), then /proc/self/fdinfo (3.15).
TMountVerdict CompareMounts(int parentFd, int childFd);

} // namespace korvane::platform
