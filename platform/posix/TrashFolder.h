#pragma once

#include "platform/FolderReader.h"
#include "platform/posix/OwnedFd.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace korvane::platform {

// The two folders of a freedesktop.org trash, open: the trashed items and their info files.
struct TTrashFolder {
    std::optional<posix::TFd> Files;
    std::optional<posix::TFd> Info;
    // The top folder of the drive whose own trash this is, which the info files' paths are
    // relative to; empty for the home trash, whose paths are absolute.
    std::filesystem::path TopFolder;
};

// Opens the trash that an entry of the open folder `parent`, whose absolute path is `parentPath`,
// moves into without leaving its file system, making the folders that are missing: the home
// trash when the entry is on the home's file system (by device, not by path), else the drive's
// "$topdir/.Trash/$uid" when ".Trash" is a real folder with the sticky bit, else
// "$topdir/.Trash-$uid". A ".Trash-$uid" that is a link or someone else's is never used.
std::error_code OpenTrashFor(const TOpenFolder& parent, const std::filesystem::path& parentPath,
                             TTrashFolder& trash);

} // namespace korvane::platform
