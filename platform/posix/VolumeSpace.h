#pragma once

#include <cstdint>

// The space of a volume as the user sees it, made of the block counts statvfs gives.
namespace korvane::platform {

struct TBlockCounts {
    std::uint64_t BlockSize = 0; // f_frsize
    std::uint64_t Blocks = 0;    // f_blocks
    std::uint64_t Free = 0;      // f_bfree: free to root, including the reserved blocks
    std::uint64_t Available = 0; // f_bavail: free to anyone else
};

struct TVolumeSpace {
    std::int64_t Total = 0;
    std::int64_t Free = 0;
};

// What the caller can still write, as df shows it: the used blocks are all blocks but the free
// ones, and the total is what is used plus what the caller may fill, so the blocks reserved for
// root count neither as free nor in the total. Windows reports the caller's share the same way.
TVolumeSpace SpaceForCaller(const TBlockCounts& counts);

} // namespace korvane::platform
