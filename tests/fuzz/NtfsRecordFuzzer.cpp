// libFuzzer entry for the NTFS record parser and table reader: any bytes, taken as one table record
// and as the start of a volume, must be read or refused without reading outside them, looping or
// allocating by a count they give.
#include "platform/VolumeBytes.h"
#include "scan/FolderSizeTable.h"
#include "scan/ntfs/MftReader.h"
#include "scan/ntfs/MftTree.h"
#include "scan/ntfs/NtfsRecord.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kRecordSize = 1024;

// The input as a volume's first bytes; the rest of the volume reads as missing.
class TBytesVolume final : public korvane::platform::IVolumeBytes {
public:
    TBytesVolume(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
    bool Read(std::uint64_t offset, std::span<std::byte> data) override {
        if (offset > FSize || data.size() > FSize - offset) {
            return false;
        }
        std::memcpy(data.data(), FData + offset, data.size());
        return true;
    }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvane;
    std::vector<std::byte> record(kRecordSize);
    std::memcpy(record.data(), data, std::min(size, kRecordSize));
    ntfs::TRecordFacts facts;
    ntfs::TMftTree tree({0, platform::TSizeMeasure::Allocated}, {});
    if (ntfs::ParseRecord(record, facts) == ntfs::TRecordState::InUse) {
        for (const auto& name : facts.Names) {
            static_cast<void>(name.Text());
        }
        std::vector<ntfs::TExtent> extents;
        if (facts.Data.Present && !facts.Data.Resident) {
            ntfs::DecodeDataRuns(facts.Data.Bytes, facts.Data.LowestVcn, 1 << 20, extents);
        }
        std::vector<ntfs::TListedSegment> segments;
        if (facts.AttributeList.Present && facts.AttributeList.Resident) {
            ntfs::ListDataSegments(facts.AttributeList.Bytes, segments);
        }
        tree.Record(5, facts);
        tree.Record(16, facts);
    }
    TFolderSizeTable table;
    TScanFileTypes types;
    std::string why;
    tree.Build("/mnt", {u"a"}, table, types, 1, why);

    TBytesVolume volume(data, size);
    ntfs::TMftReader reader(volume);
    const std::atomic<bool> stop{false};
    if (reader.Open(why)) {
        ntfs::TMftTree whole({0, platform::TSizeMeasure::Length}, reader.UpCase());
        if (reader.ReadAll(whole, stop, why)) {
            whole.Build("/mnt", {}, table, types, 1, why);
        }
    }
    return 0;
}
