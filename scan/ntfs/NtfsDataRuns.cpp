/*
 * Turns the mapping pairs of an attribute segment into extents. Each pair starts with a header
 * byte giving the sizes of a cluster count and a signed cluster offset. The offset is added to the
 * start cluster of the previous pair. A pair with no offset makes a sparse stretch.
 */
#include "scan/ntfs/NtfsDataRuns.h"

#include "scan/ntfs/NtfsBytes.h"

namespace korvane::ntfs {

namespace {

// Sign-extends a little-endian field of 1 to 8 bytes; for example, one byte 0xFF reads 255, its
// top bit is set, so ones are ORed in above bit 8 and it gives -1.
std::int64_t SignedLE(std::span<const std::byte> bytes, std::size_t at, std::size_t size) {
    const std::uint64_t value = ReadLE(bytes, at, size);
    const unsigned bits = static_cast<unsigned>(size * 8);
    if (bits == 64 || (value >> (bits - 1)) == 0) {
        return static_cast<std::int64_t>(value);
    }
    return static_cast<std::int64_t>(value | (~std::uint64_t{0} << bits));
}

} // namespace

bool DecodeDataRuns(std::span<const std::byte> pairs, std::uint64_t firstVcn,
                    std::uint64_t volumeClusters, std::vector<TExtent>& extents) {
    std::uint64_t vcn = firstVcn;
    // Start clusters are relative, so the first pair's offset counts from cluster 0.
    std::int64_t lcn = 0;
    std::size_t at = 0;
    // Each pair takes at least one byte, so the bytes bound the pairs.
    while (at < pairs.size()) {
        const std::uint8_t header = U8(pairs, at);
        if (header == 0) {
            return true;
        }
        // For example, header 0x21 gives a 1-byte count followed by a 2-byte offset.
        const std::size_t countSize = header & 0x0F;
        const std::size_t offsetSize = header >> 4;
        ++at;
        if (countSize == 0 || countSize > 8 || offsetSize > 8 ||
            !FieldFits(pairs, at, countSize + offsetSize)) {
            return false;
        }
        const std::uint64_t count = ReadLE(pairs, at, countSize);
        at += countSize;
        // The overflow test keeps the virtual cluster numbers rising.
        if (count == 0 || count > volumeClusters || vcn + count < vcn) {
            return false;
        }
        TExtent extent{vcn, TExtent::kSparse, count};
        if (offsetSize != 0) {
            const std::int64_t delta = SignedLE(pairs, at, offsetSize);
            at += offsetSize;
            // Rejects any stretch that does not lie wholly inside the volume.
            if (__builtin_add_overflow(lcn, delta, &lcn) || lcn < 0 ||
                static_cast<std::uint64_t>(lcn) >= volumeClusters ||
                count > volumeClusters - static_cast<std::uint64_t>(lcn)) {
                return false;
            }
            extent.Lcn = static_cast<std::uint64_t>(lcn);
        }
        extents.push_back(extent);
        vcn += count;
    }
    // The pairs always end with a zero byte.
    return false;
}

} // namespace korvane::ntfs
