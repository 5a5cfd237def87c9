#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace korvane::ntfs {

// What the boot sector tells of the volume's layout.
struct TVolumeGeometry {
    std::uint32_t ClusterSize = 0;
    std::uint32_t RecordSize = 0;
    std::uint64_t Clusters = 0;
    std::uint64_t MftCluster = 0;
};

inline constexpr std::size_t kBootSectorSize = 512;

// The layout of an NTFS volume from its first 512 bytes; empty when they are not an NTFS boot
// sector or give sizes no NTFS volume has.
std::optional<TVolumeGeometry> ReadBootSector(std::span<const std::byte> sector);

} // namespace korvane::ntfs
