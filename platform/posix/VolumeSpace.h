#pragma once

#include <cstdint>

// The space of a volume as df shows it, made of the block counts statvfs gives.
namespace korvane::platform {

struct TBlockCounts {
    std::uint64_t BlockSize = 0; // f_frsize
    std::uint64_t Blocks = 0;    // f_blocks
    std::uint64_t Free = 0;      // f_bfree: free to root, including the reserved blocks
    std::uint64_t Available = 0; // f_bavail: free to anyone else
};

struct TVolumeSpace {
    std::int64_t Total = 0;
    std::int64_t Used = 0;
    std::int64_t Free = 0;
};

// df's Size, Used and Avail: the total is every block, the used ones are all blocks but those
// free to root, and free is what the caller may still write. The blocks reserved for root are
// thus in the total but neither used nor free, so used and free do not add up to the total.
TVolumeSpace SpaceFromBlocks(const TBlockCounts& counts);

} // namespace korvane::platform
