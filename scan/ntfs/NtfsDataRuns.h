#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korvane::ntfs {

// A stretch of an attribute's clusters: Count clusters from virtual cluster Vcn lie on the
// volume from cluster Lcn, or nowhere for a sparse stretch.
struct TExtent {
    static constexpr std::uint64_t kSparse = UINT64_MAX;

    std::uint64_t Vcn = 0;
    std::uint64_t Lcn = kSparse;
    std::uint64_t Count = 0;
};

// Decodes the mapping pairs of a non-resident attribute segment starting at firstVcn and appends
// its extents. False when a pair runs past the bytes, the stretches overflow, or a cluster lies
// at or past volumeClusters; what was appended before stays.
bool DecodeDataRuns(std::span<const std::byte> pairs, std::uint64_t firstVcn,
                    std::uint64_t volumeClusters, std::vector<TExtent>& extents);

} // namespace korvane::ntfs
