#include "platform/posix/VolumeSpace.h"

namespace korvane::platform {

TVolumeSpace SpaceFromBlocks(const TBlockCounts& counts) {
    // A file system may count more free than total blocks while it settles (some network file
    // systems do); nothing is used then.
    const std::uint64_t used = counts.Blocks > counts.Free ? counts.Blocks - counts.Free : 0;
    const auto unit = static_cast<std::int64_t>(counts.BlockSize);
    return {static_cast<std::int64_t>(counts.Blocks) * unit, static_cast<std::int64_t>(used) * unit,
            static_cast<std::int64_t>(counts.Available) * unit};
}

} // namespace korvane::platform
