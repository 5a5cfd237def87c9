#pragma once

#include "base/NativeString.h"
#include "platform/ItemIdentity.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace korvane {

// A regular file as a listing saw it, the input of the duplicate search.
struct TListedFile {
    // Absolute; as text, which a search of millions of files can keep.
    TNativeString Path;
    std::int64_t Length = 0;
    platform::TItemIdentity Identity;
};

struct TFileList {
    // The regular files of at least the least length, in the order of one depth-first walk.
    std::vector<TListedFile> Files;
    // Every regular file seen, of any length.
    std::int64_t FilesSeen = 0;
    // The root does not exist, is not a folder, is a link or cannot be opened.
    bool RootNotEntered = false;
    bool Stopped = false;
};

// Lists the regular files under root of at least minLength bytes, by the rules of every walk:
// no link followed, no other file system entered. Paths start from the root's real path.
TFileList ListFiles(const std::filesystem::path& root, std::int64_t minLength,
                    const std::atomic<bool>& stop);

} // namespace korvane
