/*
 * Reads the parts of one master-file-table record that a folder-size scan uses. ParseRecord checks
 * the signature and in-use flag, undoes the update-sequence fix-ups, then walks the attributes
 * once. It fills TRecordFacts with names, the first segment of the unnamed data stream with its
 * sizes, the attribute list, and the reparse and special marks. ListDataSegments separately reads
 * an attribute list value to find which records hold further data segments.
 */
#include "scan/ntfs/NtfsRecord.h"

#include "scan/ntfs/NtfsBytes.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace korvane::ntfs {

namespace {

constexpr std::size_t kStride = 512;
constexpr std::uint16_t kInUse = 0x0001;
constexpr std::uint16_t kDirectory = 0x0002;

constexpr std::uint32_t kStandardInformation = 0x10;
constexpr std::uint32_t kAttributeList = 0x20;
constexpr std::uint32_t kFileName = 0x30;
constexpr std::uint32_t kData = 0x80;
constexpr std::uint32_t kReparsePoint = 0xC0;
constexpr std::uint32_t kEnd = 0xFFFFFFFF;

constexpr std::uint32_t kSystemFile = 0x0004;
constexpr std::uint16_t kCompressed = 0x0001;
constexpr std::uint16_t kSparse = 0x8000;

constexpr std::size_t kResidentHeader = 0x18;
constexpr std::size_t kNonResidentHeader = 0x40;
constexpr std::size_t kCompressedHeader = 0x48;
constexpr std::size_t kFileNameHeader = 0x42;

// Each 512-byte stride ends in two bytes that must equal the sequence value; they are then
// replaced by the saved bytes kept after it. For example, a 1024-byte record needs a count of 3:
// the value plus two saved pairs.
bool ApplyFixups(std::span<std::byte> record) {
    const std::size_t offset = U16(record, 0x04);
    const std::size_t count = U16(record, 0x06);
    if (count != record.size() / kStride + 1 || offset % 2 != 0 ||
        !FieldFits(record, offset, count * 2) || offset + count * 2 > kStride) {
        return false;
    }
    // Entry 0 is the check value, so stride i uses saved entry i.
    for (std::size_t i = 1; i < count; ++i) {
        std::byte* tail = record.data() + i * kStride - 2;
        if (std::memcmp(tail, record.data() + offset, 2) != 0) {
            return false;
        }
        std::memcpy(tail, record.data() + offset + i * 2, 2);
    }
    return true;
}

// The segment an attribute describes; false when its header or value does not fit in it.
bool ReadSegment(std::span<const std::byte> attribute, TSegment& segment) {
    // Present is set even when the segment turns out not to fit; callers then treat the whole
    // record as corrupt.
    segment.Present = true;
    segment.Resident = U8(attribute, 0x08) == 0;
    if (segment.Resident) {
        const std::size_t size = U32(attribute, 0x10);
        const std::size_t offset = U16(attribute, 0x14);
        if (!FieldFits(attribute, offset, size)) {
            return false;
        }
        segment.LowestVcn = 0;
        segment.Size = size;
        segment.Bytes = attribute.subspan(offset, size);
        return true;
    }
    if (attribute.size() < kNonResidentHeader) {
        return false;
    }
    const std::size_t pairs = U16(attribute, 0x20);
    if (pairs > attribute.size()) {
        return false;
    }
    segment.LowestVcn = U64(attribute, 0x10);
    segment.Size = U64(attribute, 0x30);
    // For a non-resident segment, Bytes runs from the mapping pairs to the end of the attribute;
    // DecodeDataRuns stops at the pairs' zero byte.
    segment.Bytes = attribute.subspan(pairs);
    return true;
}

bool ReadDataSizes(std::span<const std::byte> attribute, TRecordFacts& facts) {
    if (facts.Data.Resident) {
        facts.Length = static_cast<std::int64_t>(facts.Data.Size);
        // A value kept in the record takes no clusters, but the record gives it 8-byte units.
        facts.Allocated = static_cast<std::int64_t>((facts.Data.Size + 7) / 8 * 8);
        return true;
    }
    const std::uint16_t flags = U16(attribute, 0x0C);
    std::uint64_t allocated = U64(attribute, 0x28);
    if ((flags & (kCompressed | kSparse)) != 0) {
        // Sparse and compressed streams occupy what they hold.
        if (attribute.size() < kCompressedHeader) {
            return false;
        }
        allocated = U64(attribute, 0x40);
    }
    if (facts.Data.Size > INT64_MAX || allocated > INT64_MAX) {
        return false;
    }
    facts.Length = static_cast<std::int64_t>(facts.Data.Size);
    facts.Allocated = static_cast<std::int64_t>(allocated);
    return true;
}

// Compares exactly eight bytes, which include the terminating zero of the seven-letter tags.
bool IsInterixTag(std::span<const std::byte> value) {
    static constexpr const char* kTags[] = {"IntxLNK\1", "IntxCHR", "IntxBLK"};
    return std::any_of(std::begin(kTags), std::end(kTags), [&](const char* tag) {
        return value.size() >= 8 && std::memcmp(value.data(), tag, 8) == 0;
    });
}

// Keeps a name only when its value is resident and the whole name lies inside that value. A
// namespace above 3 or an empty name makes the record corrupt.
bool ReadFileName(std::span<const std::byte> attribute, TRecordFacts& facts) {
    TSegment value;
    if (!ReadSegment(attribute, value) || !value.Resident || value.Size < kFileNameHeader) {
        return false;
    }
    const std::size_t units = U8(value.Bytes, 0x40);
    if (!FieldFits(value.Bytes, kFileNameHeader, units * 2)) {
        return false;
    }
    const std::uint8_t space = U8(value.Bytes, 0x41);
    if (space > 3 || units == 0) {
        return false;
    }
    facts.Names.push_back(TFileName{U64(value.Bytes, 0), static_cast<TNameSpace>(space),
                                    value.Bytes.subspan(kFileNameHeader, units * 2)});
    return true;
}

bool ReadAttributes(std::span<const std::byte> record, TRecordFacts& facts) {
    const std::size_t used = U32(record, 0x18);
    std::size_t at = U16(record, 0x14);
    // The first attribute must start at 0x30 or later and on an 8-byte boundary.
    if (used > record.size() || at < 0x30 || at % 8 != 0) {
        return false;
    }
    bool systemFile = false;
    // Each attribute is at least a header long, so the record's size bounds the loop.
    while (FieldFits(record, at, 4) && at < used) {
        const std::uint32_t type = U32(record, at);
        if (type == kEnd) {
            // Decided only at the end marker, because the system-file flag and the data value can
            // come from attributes in either order.
            facts.Special = systemFile && facts.Data.Present && facts.Data.Resident &&
                            IsInterixTag(facts.Data.Bytes);
            return true;
        }
        if (!FieldFits(record, at, kResidentHeader)) {
            return false;
        }
        const std::size_t length = U32(record, at + 4);
        // Every length is at least a header and a multiple of 8 within the used bytes, so at
        // always advances and stays aligned.
        if (length < kResidentHeader || length % 8 != 0 || length > used - at) {
            return false;
        }
        const auto attribute = record.subspan(at, length);
        at += length;
        const std::size_t nameUnits = U8(attribute, 0x09);
        if (nameUnits != 0 && !FieldFits(attribute, U16(attribute, 0x0A), nameUnits * 2)) {
            return false;
        }
        bool fits = true;
        switch (type) {
        case kFileName:
            fits = ReadFileName(attribute, facts);
            break;
        case kStandardInformation: {
            TSegment value;
            fits = ReadSegment(attribute, value) && value.Resident && value.Size >= 0x24;
            systemFile = fits && (U32(value.Bytes, 0x20) & kSystemFile) != 0;
            break;
        }
        case kReparsePoint:
            facts.Reparse = true;
            break;
        case kAttributeList:
            fits = ReadSegment(attribute, facts.AttributeList);
            break;
        case kData:
            // Only the unnamed stream's first segment here counts; other segments and named
            // streams are left to whoever holds the first.
            if (nameUnits == 0 && !facts.Data.Present) {
                fits = ReadSegment(attribute, facts.Data) &&
                       (facts.Data.LowestVcn != 0 || ReadDataSizes(attribute, facts));
            }
            break;
        default:
            break;
        }
        if (!fits) {
            return false;
        }
    }
    // Running out of used bytes before the end marker counts as corrupt.
    return false;
}

} // namespace

// Each pair of bytes becomes one UTF-16 unit; an odd trailing byte would be dropped.
std::u16string TFileName::Text() const {
    std::u16string text(Units.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(U16(Units, i * 2));
    }
    return text;
}

TRecordState ParseRecord(std::span<std::byte> record, TRecordFacts& facts) {
    // Facts are reset first so that a Free or Corrupt result carries nothing over from an earlier
    // record that reused the same facts.
    facts.Names.clear();
    facts.Data = {};
    facts.AttributeList = {};
    facts.Reparse = false;
    facts.Special = false;
    facts.Length = 0;
    facts.Allocated = 0;
    if (record.size() < kStride || record.size() % kStride != 0 ||
        std::memcmp(record.data(), "FILE", 4) != 0 || (U16(record, 0x16) & kInUse) == 0) {
        return TRecordState::Free;
    }
    // Fix-ups run before any field past the header is read, since the stride tails may hold
    // attribute bytes.
    if (!ApplyFixups(record)) {
        return TRecordState::Corrupt;
    }
    facts.Sequence = U16(record, 0x10);
    facts.Base = U64(record, 0x20);
    facts.Folder = (U16(record, 0x16) & kDirectory) != 0;
    if (!ReadAttributes(record, facts)) {
        return TRecordState::Corrupt;
    }
    return TRecordState::InUse;
}

// Appends one entry per data-stream entry whose byte at offset 6 is zero. Each entry's reference
// is cut to its record number, dropping the sequence. An entry must be at least 0x1A bytes long,
// so the walk always moves forward.
bool ListDataSegments(std::span<const std::byte> list, std::vector<TListedSegment>& segments) {
    std::size_t at = 0;
    while (at < list.size()) {
        if (!FieldFits(list, at, 0x1A)) {
            return false;
        }
        const std::size_t length = U16(list, at + 4);
        if (length < 0x1A || !FieldFits(list, at, length)) {
            return false;
        }
        if (U32(list, at) == kData && U8(list, at + 6) == 0) {
            segments.push_back({U64(list, at + 8), RecordOf(U64(list, at + 0x10))});
        }
        at += length;
    }
    return true;
}

} // namespace korvane::ntfs
