/*
 * Reads the status of an entry within an open folder, or of the folder itself, with fstatat or
 * fstat. It fills in the kind (regular file, folder or other), the size, the allocated bytes, an
 * identity made of device and inode, and the link count. A failure is returned as errno in the
 * system category.
 */
#include "platform/EntryDetails.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace korvane::platform {

namespace {

void Take(const struct stat& status, TEntryDetails& details) {
    details.Kind = S_ISREG(status.st_mode)   ? TEntryKind::File
                   : S_ISDIR(status.st_mode) ? TEntryKind::Folder
                                             : TEntryKind::Other;
    details.Size = static_cast<std::int64_t>(status.st_size);
    // st_blocks counts 512-byte units whatever the file system's block size.
    details.AllocatedSize = static_cast<std::int64_t>(status.st_blocks) * 512;
    // Device and inode together name the object, so hard links to one file share this identity.
    details.Identity = {static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino)};
    details.Links = static_cast<std::uint64_t>(status.st_nlink);
}

} // namespace

std::error_code ReadEntryDetails(const TOpenFolder& folder, TNativeStringView name,
                                 TEntryDetails& details) {
    // Copied because fstatat needs a NUL-terminated string, and the view may not end in one.
    const std::string ownName(name);
    struct stat status {};
    // AT_SYMLINK_NOFOLLOW describes the link itself, so a symbolic link comes out as Other rather
    // than as its target.
    if (::fstatat(folder.Descriptor(), ownName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return {errno, std::system_category()};
    }
    Take(status, details);
    return {};
}

std::error_code ReadFolderDetails(const TOpenFolder& folder, TEntryDetails& details) {
    struct stat status {};
    if (::fstat(folder.Descriptor(), &status) != 0) {
        return {errno, std::system_category()};
    }
    Take(status, details);
    return {};
}

} // namespace korvane::platform
