#pragma once

#include "platform/VolumeBytes.h"
#include "scan/ntfs/NtfsBootSector.h"
#include "scan/ntfs/NtfsDataRuns.h"
#include "scan/ntfs/NtfsRecord.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane::ntfs {

// Receives the in-use records of a master file table in table order.
class IMftRecordSink {
public:
    virtual ~IMftRecordSink() = default;
    // The facts' spans are valid during the call only.
    virtual void Record(std::uint64_t number, const TRecordFacts& facts) = 0;
};

// Reads an NTFS volume's master file table ($MFT) from the volume's bytes: the boot sector, the
// table's own record and the extension records its attribute list names, then the whole table
// front to back in large pieces. Anything that does not hold together ends the reading with a
// reason, so that the caller can fall back on a folder walk.
class TMftReader {
public:
    explicit TMftReader(platform::IVolumeBytes& volume) : FVolume(volume) {}

    // Finds the table; false with the reason when the volume is not NTFS or the table's map
    // does not hold together.
    bool Open(std::string& why);

    const TVolumeGeometry& Geometry() const { return FGeometry; }
    std::uint64_t RecordCount() const { return FRecordCount; }
    std::uint64_t TableBytes() const { return FRecordCount * FGeometry.RecordSize; }
    // The records that hold the table's map: its own, and the extension records its attribute
    // list names when the table is in too many pieces for one record.
    std::size_t MapRecords() const { return FMapRecords; }
    // The volume's upper-case table ($UpCase), by which it orders names; empty when unreadable.
    const std::vector<char16_t>& UpCase() const { return FUpCase; }

    // Hands every in-use record to the sink; false with the reason on a read failure, a record
    // that does not hold together, or a stop request (seen between pieces).
    bool ReadAll(IMftRecordSink& sink, const std::atomic<bool>& stop, std::string& why);
    // Reads the table's bytes without looking at them: the floor for ReadAll's time.
    bool ReadBytesOnly(std::string& why);

private:
    bool ReadStream(const std::vector<TExtent>& extents, std::uint64_t position,
                    std::span<std::byte> out);
    // Calls visit(volumeOffset, size) for each stretch of the stream's bytes from position on;
    // false when a stretch is not mapped.
    template <typename TVisit>
    bool MapStream(const std::vector<TExtent>& extents, std::uint64_t position, std::uint64_t size,
                   TVisit&& visit) const;
    bool ReadRecord(std::uint64_t number, std::vector<std::byte>& bytes, TRecordFacts& facts);
    bool FollowAttributeList(const TRecordFacts& first, std::string& why);
    bool ReadAttributeValue(const TSegment& segment, std::uint64_t limit,
                            std::vector<std::byte>& value);
    void ReadUpCase();
    template <typename TVisit>
    bool ReadPieces(const std::atomic<bool>* stop, std::string& why, TVisit&& visit);

    platform::IVolumeBytes& FVolume;
    TVolumeGeometry FGeometry;
    std::vector<TExtent> FExtents;
    std::uint64_t FRecordCount = 0;
    std::size_t FMapRecords = 1;
    std::vector<char16_t> FUpCase;
};

} // namespace korvane::ntfs
