#include "scan/ntfs/NtfsBootSector.h"

#include "scan/ntfs/NtfsBytes.h"

#include <bit>
#include <cstring>

namespace korvane::ntfs {

namespace {

// Sizes given as a signed byte: a count of clusters when positive, else 2 to the power of minus
// the value, in bytes.
std::uint64_t SizeFromByte(std::uint8_t value, std::uint32_t clusterSize) {
    const auto count = static_cast<std::int8_t>(value);
    if (count > 0) {
        return static_cast<std::uint64_t>(count) * clusterSize;
    }
    const int shift = -count;
    return shift >= 31 ? 0 : std::uint64_t{1} << shift;
}

} // namespace

std::optional<TVolumeGeometry> ReadBootSector(std::span<const std::byte> sector) {
    if (sector.size() < kBootSectorSize || std::memcmp(sector.data() + 3, "NTFS    ", 8) != 0 ||
        U16(sector, 510) != 0xAA55) {
        return std::nullopt;
    }
    const std::uint32_t sectorSize = U16(sector, 0x0B);
    const std::uint8_t perCluster = U8(sector, 0x0D);
    // Clusters above 64 KiB give the power of two as a negative byte.
    const std::uint64_t sectorsPerCluster =
        perCluster <= 0x80 ? perCluster
                           : (perCluster >= 0xE1 ? std::uint64_t{1} << (256 - perCluster) : 0);
    const std::uint64_t clusterSize = sectorSize * sectorsPerCluster;
    if (sectorSize < 256 || !std::has_single_bit(sectorSize) || sectorSize > 4096 ||
        clusterSize == 0 || !std::has_single_bit(clusterSize) || clusterSize > (1U << 21)) {
        return std::nullopt;
    }
    TVolumeGeometry geometry;
    geometry.ClusterSize = static_cast<std::uint32_t>(clusterSize);
    const std::uint64_t recordSize = SizeFromByte(U8(sector, 0x40), geometry.ClusterSize);
    // Update sequences protect records in 512-byte strides.
    if (recordSize < 512 || recordSize > 65536 || !std::has_single_bit(recordSize)) {
        return std::nullopt;
    }
    geometry.RecordSize = static_cast<std::uint32_t>(recordSize);
    geometry.Clusters = U64(sector, 0x28) / sectorsPerCluster;
    geometry.MftCluster = U64(sector, 0x30);
    if (geometry.Clusters == 0 || geometry.MftCluster >= geometry.Clusters) {
        return std::nullopt;
    }
    return geometry;
}

} // namespace korvane::ntfs
