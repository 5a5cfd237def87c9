#pragma once

#include "platform/FolderWalker.h"

#include <cstddef>

namespace korvane::platform {

// Records of walkers ahead of the delivery, in bytes, past which they wait: about 40 bytes a
// folder (twice that on Windows, whose records are in UTF-16 units), so a few hundred thousand
// folders ahead, a small part of what such a tree's table takes.
inline constexpr std::size_t kWalkRecordBudget = 16 << 20;

// WalkFolderTree with `walkers` threads listing folders at once: the calling thread, which
// delivers every event in the order of one depth-first walk, and walkers - 1 more that walk
// subtrees ahead of it and record their events. One walker reads the folders in the order a
// depth-first walk meets them.
TWalkResult WalkFolderTreeWith(const std::filesystem::path& root, TFileCounting counting,
                               const std::atomic<bool>& stop, IFolderWalkSink& sink,
                               std::size_t walkers, std::size_t recordBudget = kWalkRecordBudget,
                               TWalkDetail detail = TWalkDetail::Sums);

} // namespace korvane::platform
