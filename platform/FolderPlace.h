#pragma once

#include "platform/ItemIdentity.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace korvane::platform {

// Where a path leads: the identities of the folder it names and of every folder above it, the
// innermost first, links followed as the system follows them (POSIX: device and inode; Windows:
// volume serial and file id). A path that does not exist yet is placed by the nearest folder
// above it that exists.
struct TFolderPlace {
    std::filesystem::path Resolved;
    std::vector<TItemIdentity> Chain;
    bool Exists = false;

    // True when this place is the folder `other` or lies below it.
    bool IsWithin(const TItemIdentity& other) const {
        return std::find(Chain.begin(), Chain.end(), other) != Chain.end();
    }
    bool IsSameAs(const TFolderPlace& other) const {
        return Exists && other.Exists && !Chain.empty() && !other.Chain.empty() &&
               Chain.front() == other.Chain.front();
    }
};

// Reads the place of a path. Fails when the path or a folder above it cannot be reached, or names
// something other than a folder.
TFolderPlace ReadFolderPlace(const std::filesystem::path& path, std::error_code& error);

} // namespace korvane::platform
