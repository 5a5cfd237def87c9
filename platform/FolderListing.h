#pragma once

#include "base/NativeString.h"
#include "platform/SizeMeasure.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace korvane::platform {

struct TListedFile {
    TNativeString Name;
    // By the measure the listing was asked for.
    std::int64_t Size = 0;
};

// What a folder holds right now, in the order the file system lists it: its subfolders and its
// regular files. Links are neither, so nothing shown through a listing leads out of the tree.
struct TFolderListing {
    std::vector<TNativeString> Subfolders;
    std::vector<TListedFile> Files;
};

// Lists one folder, this folder only. Empty when the folder is gone, is a link now, or cannot be
// read.
std::optional<TFolderListing> ListFolder(const std::filesystem::path& folder,
                                         TSizeMeasure measure = TSizeMeasure::Length);

} // namespace korvane::platform
