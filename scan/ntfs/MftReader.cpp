/*
 * Locates and reads an NTFS master file table through a byte-level volume interface. Open reads
 * the boot sector and reads record 0 through a one-extent map built from the boot sector's table
 * cluster. It then replaces that map with the data runs of record 0 and of any extension records
 * its attribute list names, and loads the upper-case table. MapStream turns stream positions into
 * volume offsets over a VCN-ordered extent list; ReadStream, ReadRecord and ReadAttributeValue
 * build on it. ReadAll streams the table through a read-ahead buffer and parses each piece into a
 * sink, and relies on the geometry, extents and record count that a successful Open sets.
 */
#include "scan/ntfs/MftReader.h"

#include "scan/ntfs/MftReadAhead.h"
#include "scan/ntfs/NtfsBytes.h"

#include <algorithm>

namespace korvane::ntfs {

namespace {

// The table is read in pieces of this size, one piece ahead of the parsing: large enough that a
// disk streams them, small enough that the two buffers stay a small part of a scan's memory.
constexpr std::size_t kPieceBytes = 2 << 20;
// ReadUpCase reads this record number, and accepts only a value of exactly this size, 65536
// two-byte units.
constexpr std::uint64_t kUpCaseRecord = 10;
constexpr std::uint64_t kUpCaseBytes = 65536 * 2;
// An attribute list holds a few dozen bytes per attribute; a real one stays far below this.
constexpr std::uint64_t kLargestAttributeList = 1 << 20;

// The clusters the map covers, taken from the last extent's end, since extents are appended in VCN
// order: an extent at VCN 100 with 20 clusters gives 120. An empty map covers nothing.
std::uint64_t MappedClusters(const std::vector<TExtent>& extents) {
    return extents.empty() ? 0 : extents.back().Vcn + extents.back().Count;
}

} // namespace

bool TMftReader::Open(std::string& why) {
    std::vector<std::byte> sector(kBootSectorSize);
    if (!FVolume.Read(0, sector)) {
        why = "the volume's first sector cannot be read";
        return false;
    }
    const auto geometry = ReadBootSector(sector);
    if (!geometry) {
        why = "the volume's boot sector is not an NTFS one";
        return false;
    }
    FGeometry = *geometry;
    // The table's first record sits where the boot sector says, and maps the rest of it.
    FExtents = {TExtent{0, FGeometry.MftCluster, 1}};
    // Clusters that hold one record, rounded up: a 1024-byte record on 4096-byte clusters takes 1,
    // and a 4096-byte record on 512-byte clusters takes 8.
    const std::uint64_t firstClusters =
        (FGeometry.RecordSize + FGeometry.ClusterSize - 1) / FGeometry.ClusterSize;
    // Compared against the clusters left after the table's start rather than by adding start and
    // count, so a huge count cannot wrap around.
    if (firstClusters > FGeometry.Clusters - FGeometry.MftCluster) {
        why = "the master file table lies outside the volume";
        return false;
    }
    FExtents.front().Count = firstClusters;
    std::vector<std::byte> bytes;
    TRecordFacts first;
    // Record 0 must be a base record whose data is non-resident and starts at VCN 0; its runs are
    // what maps the rest of the table.
    if (!ReadRecord(0, bytes, first) || first.Base != 0 || !first.Data.Present ||
        first.Data.Resident || first.Data.LowestVcn != 0) {
        why = "the master file table's own record does not hold together";
        return false;
    }
    // The temporary one-record map is dropped, and from here on FExtents is the table's real map,
    // which the attribute list may extend.
    FExtents.clear();
    if (!DecodeDataRuns(first.Data.Bytes, 0, FGeometry.Clusters, FExtents)) {
        why = "the master file table's map points outside the volume";
        return false;
    }
    // The stream's size comes from record 0's data segment, the one that starts at VCN 0.
    const std::uint64_t tableBytes = first.Data.Size;
    if (first.HasAttributeList() && !FollowAttributeList(first, why)) {
        return false;
    }
    const bool hole = std::any_of(FExtents.begin(), FExtents.end(),
                                  [](const TExtent& e) { return e.Lcn == TExtent::kSparse; });
    // A sparse extent, or a map shorter than the table, leaves records unreadable. For example, a
    // 262144-byte table on 4096-byte clusters needs 64 mapped clusters.
    if (hole || tableBytes / FGeometry.ClusterSize > MappedClusters(FExtents)) {
        why = "the master file table's map does not cover the table";
        return false;
    }
    // Any tail shorter than a whole record is dropped by the division.
    FRecordCount = tableBytes / FGeometry.RecordSize;
    // An unreadable upper-case table leaves FUpCase empty and does not fail Open.
    ReadUpCase();
    return true;
}

template <typename TVisit>
bool TMftReader::MapStream(const std::vector<TExtent>& extents, std::uint64_t position,
                           std::uint64_t size, TVisit&& visit) const {
    const std::uint64_t clusterSize = FGeometry.ClusterSize;
    // upper_bound yields the first extent that starts beyond the position's cluster, so the one
    // before it is the only one that can cover that cluster.
    auto extent = std::upper_bound(extents.begin(), extents.end(), position / clusterSize,
                                   [](std::uint64_t vcn, const TExtent& e) { return vcn < e.Vcn; });
    // The position lies before the first extent, which is also the case when the list is empty.
    if (extent == extents.begin()) {
        return false;
    }
    --extent;
    std::uint64_t done = 0;
    while (done < size) {
        // The range runs past the map or into a sparse extent, so there are no volume bytes to
        // visit.
        if (extent == extents.end() || extent->Lcn == TExtent::kSparse) {
            return false;
        }
        // Zero for every extent after the first when VCNs follow on without gaps. A gap makes the
        // unsigned difference wrap to a huge value, which the next check rejects.
        const std::uint64_t inExtent = position + done - extent->Vcn * clusterSize;
        const std::uint64_t extentBytes = extent->Count * clusterSize;
        if (inExtent >= extentBytes) {
            return false;
        }
        const std::uint64_t take = std::min(extentBytes - inExtent, size - done);
        // visit gets the volume offset, the offset within the requested range and the length. For
        // example, position 5000 on 4096-byte clusters, in an extent at VCN 0 and LCN 10, gives
        // offset 45960.
        if (!visit(extent->Lcn * clusterSize + inExtent, done, take)) {
            return false;
        }
        done += take;
        ++extent;
    }
    return true;
}

bool TMftReader::ReadStream(const std::vector<TExtent>& extents, std::uint64_t position,
                            std::span<std::byte> out) {
    return MapStream(extents, position, out.size(),
                     [&](std::uint64_t offset, std::uint64_t at, std::uint64_t size) {
                         // at and size always fall within out, because MapStream never visits more
                         // than the size it is given.
                         return FVolume.Read(offset, out.subspan(static_cast<std::size_t>(at),
                                                                 static_cast<std::size_t>(size)));
                     });
}

bool TMftReader::ReadRecord(std::uint64_t number, std::vector<std::byte>& bytes,
                            TRecordFacts& facts) {
    bytes.resize(FGeometry.RecordSize);
    // A record's byte position in the table is its number times the record size. Records that
    // parse as free or corrupt both give false.
    return ReadStream(FExtents, number * FGeometry.RecordSize, bytes) &&
           ParseRecord(bytes, facts) == TRecordState::InUse;
}

bool TMftReader::ReadAttributeValue(const TSegment& segment, std::uint64_t limit,
                                    std::vector<std::byte>& value) {
    if (segment.Size > limit) {
        return false;
    }
    // A resident value is copied from the record's own bytes, without any device read.
    if (segment.Resident) {
        value.assign(segment.Bytes.begin(), segment.Bytes.end());
        return true;
    }
    std::vector<TExtent> extents;
    // Only a value whose segment maps the stream from its start is read, and its runs are decoded
    // against the volume's cluster count.
    if (segment.LowestVcn != 0 || !DecodeDataRuns(segment.Bytes, 0, FGeometry.Clusters, extents)) {
        return false;
    }
    // Whole 512-byte blocks are read; the value is cut to its length afterwards.
    value.resize(static_cast<std::size_t>((segment.Size + 511) / 512 * 512));
    if (!ReadStream(extents, 0, value)) {
        return false;
    }
    // For example, a 700-byte value reads 1024 bytes and then keeps 700.
    value.resize(static_cast<std::size_t>(segment.Size));
    return true;
}

// A large or fragmented table keeps the rest of its map in extension records, which its attribute
// list names; they lie in the part of the table mapped so far.
bool TMftReader::FollowAttributeList(const TRecordFacts& first, std::string& why) {
    std::vector<std::byte> list;
    std::vector<TListedSegment> segments;
    // The list's size is checked against kLargestAttributeList before anything is read.
    if (!ReadAttributeValue(first.AttributeList, kLargestAttributeList, list) ||
        !ListDataSegments(list, segments)) {
        why = "the master file table's attribute list cannot be read";
        return false;
    }
    // Sorted by first VCN, so that each segment must start exactly where the map built so far
    // ends.
    std::sort(
        segments.begin(), segments.end(),
        [](const TListedSegment& a, const TListedSegment& b) { return a.LowestVcn < b.LowestVcn; });
    std::vector<std::byte> bytes;
    TRecordFacts facts;
    for (const TListedSegment& segment : segments) {
        // The VCN-0 segment is record 0's own, which Open has already decoded.
        if (segment.LowestVcn == 0) {
            continue;
        }
        // A segment must continue the map without a gap or overlap, lie in a record other than 0,
        // and name record 0 with its sequence as its base. It must also hold non-resident data at
        // the listed VCN; its runs are then appended to FExtents.
        if (segment.LowestVcn != MappedClusters(FExtents) || segment.Record == 0 ||
            !ReadRecord(segment.Record, bytes, facts) ||
            facts.Base != MakeReference(0, first.Sequence) || !facts.Data.Present ||
            facts.Data.Resident || facts.Data.LowestVcn != segment.LowestVcn ||
            !DecodeDataRuns(facts.Data.Bytes, segment.LowestVcn, FGeometry.Clusters, FExtents)) {
            why = "the master file table's extension records do not hold together";
            return false;
        }
        // Counts each extension record for MapRecords, which starts at 1 for record 0.
        ++FMapRecords;
    }
    return true;
}

void TMftReader::ReadUpCase() {
    std::vector<std::byte> bytes;
    std::vector<std::byte> table;
    TRecordFacts facts;
    // The record is read only when the table holds it, and its value only when it is exactly the
    // expected size.
    if (FRecordCount <= kUpCaseRecord || !ReadRecord(kUpCaseRecord, bytes, facts) ||
        facts.Data.Size != kUpCaseBytes || !ReadAttributeValue(facts.Data, kUpCaseBytes, table)) {
        return;
    }
    // Each pair of bytes becomes one unit through U16. Any earlier failure returns with FUpCase
    // left empty.
    FUpCase.resize(table.size() / 2);
    for (std::size_t i = 0; i < FUpCase.size(); ++i) {
        FUpCase[i] = static_cast<char16_t>(U16(table, i * 2));
    }
}

template <typename TVisit>
bool TMftReader::ReadPieces(const std::atomic<bool>* stop, std::string& why, TVisit&& visit) {
    const std::uint64_t total = TableBytes();
    // The read-ahead is given the table's size, the piece size and a callback that reads the piece
    // at a given position.
    TMftReadAhead pieces(total, kPieceBytes, [&](std::uint64_t position, std::span<std::byte> out) {
        // The piece after this one comes off the device while this one is copied out.
        const std::uint64_t next = position + out.size();
        // At the last piece next equals total and the hint's length is 0. The hint's result is
        // ignored, so a failed or empty hint never fails the read.
        MapStream(FExtents, next, std::min<std::uint64_t>(kPieceBytes, total - next),
                  [this](std::uint64_t offset, std::uint64_t, std::uint64_t stretch) {
                      FVolume.WillRead(offset, stretch);
                      return true;
                  });
        return ReadStream(FExtents, position, out);
    });
    // Pieces come in table order, so the running byte position divided by the record size is the
    // first record number of each piece. For example, the third 2 MiB piece with 1024-byte records
    // starts at record 4096.
    for (std::uint64_t position = 0;;) {
        // The stop flag is checked only between pieces, so a stop waits until the current piece
        // has been parsed.
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            why = "stopped";
            return false;
        }
        const auto piece = pieces.Next();
        if (!piece) {
            why = "the master file table cannot be read";
            return false;
        }
        // An empty piece marks the end of the table, while a missing piece is a read failure.
        if (piece->empty()) {
            return true;
        }
        if (!visit(position / FGeometry.RecordSize, *piece)) {
            return false;
        }
        position += piece->size();
    }
}

bool TMftReader::ReadAll(IMftRecordSink& sink, const std::atomic<bool>& stop, std::string& why) {
    TRecordFacts facts;
    const std::size_t recordSize = FGeometry.RecordSize;
    return ReadPieces(&stop, why, [&](std::uint64_t firstNumber, std::span<std::byte> bytes) {
        // Steps through the piece one record at a time; a record's number is the piece's first
        // number plus its offset in records.
        for (std::size_t at = 0; at < bytes.size(); at += recordSize) {
            const std::uint64_t number = firstNumber + at / recordSize;
            switch (ParseRecord(bytes.subspan(at, recordSize), facts)) {
            case TRecordState::InUse:
                sink.Record(number, facts);
                break;
            case TRecordState::Free:
                break;
            // A corrupt record ends the whole read, while free records are skipped.
            case TRecordState::Corrupt:
                why = "record " + std::to_string(number) + " does not hold together";
                return false;
            }
        }
        return true;
    });
}

bool TMftReader::ReadBytesOnly(std::string& why) {
    // A visitor that accepts every piece leaves only the device reads and copies, and passes no
    // stop flag.
    return ReadPieces(nullptr, why, [](std::uint64_t, std::span<std::byte>) { return true; });
}

} // namespace korvane::ntfs
