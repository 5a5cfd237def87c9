#pragma once

#include <cstdint>
#include <filesystem>

namespace korvane::platform {

enum class TDiskKind : std::uint8_t {
    Spinning, // a disk that seeks: reads in on-disk order beat many reads at once
    Solid,    // no seek penalty
    Unknown,  // the system cannot tell: memory, network, a virtual disk, or no answer
};

// The kind of disk that holds the path's file system.
TDiskKind DiskKindOf(const std::filesystem::path& path);

} // namespace korvane::platform
