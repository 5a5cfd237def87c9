#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korvane::ntfs {

// Which naming rules a $FILE_NAME follows. A long name that is not a valid short name comes with
// a second, DOS-only name for the same file.
enum class TNameSpace : std::uint8_t { Posix = 0, Win32 = 1, Dos = 2, Win32AndDos = 3 };

struct TFileName {
    // The folder's file reference.
    std::uint64_t Parent = 0;
    TNameSpace Space = TNameSpace::Posix;
    // The name's UTF-16 units, little-endian, inside the record's bytes.
    std::span<const std::byte> Units;

    std::u16string Text() const;
};

// Where the value of an attribute segment this record holds lies: the value itself when
// resident, else the mapping pairs of the clusters from LowestVcn on.
struct TSegment {
    bool Present = false;
    bool Resident = false;
    std::uint64_t LowestVcn = 0;
    // The length of the whole value; valid when resident or when LowestVcn is 0.
    std::uint64_t Size = 0;
    std::span<const std::byte> Bytes;
};

// What one record holds, as far as a folder-size scan needs it. Spans point into the record's
// bytes. A base record with an attribute list may keep some of its attributes in extension
// records, which name it as their base.
struct TRecordFacts {
    std::uint16_t Sequence = 0;
    // The base record's file reference; 0 for a base record.
    std::uint64_t Base = 0;
    bool Folder = false;
    bool Reparse = false;
    // A file that ntfs-3g and Interix show as a link or a device: a system file whose few bytes,
    // kept in the record, start with their tag.
    bool Special = false;
    std::vector<TFileName> Names;
    // The unnamed $DATA stream's first segment, if this record holds it; the sizes are then set.
    TSegment Data;
    std::int64_t Length = 0;
    std::int64_t Allocated = 0;
    TSegment AttributeList;

    bool HasAttributeList() const { return AttributeList.Present; }
};

enum class TRecordState : std::uint8_t {
    InUse,
    // Not in use, never written, or not a file record at all.
    Free,
    // Marked in use, but its update sequence or its attributes do not hold together.
    Corrupt,
};

// Applies the update-sequence fix-ups to one in-use record in place and reads its attributes.
// Reads only inside `record` and at most one pass over it.
TRecordState ParseRecord(std::span<std::byte> record, TRecordFacts& facts);

// The attribute-list entries that place parts of the unnamed $DATA stream in other records.
struct TListedSegment {
    std::uint64_t LowestVcn = 0;
    std::uint64_t Record = 0;
};

// Reads an $ATTRIBUTE_LIST value; false when an entry does not fit.
bool ListDataSegments(std::span<const std::byte> list, std::vector<TListedSegment>& segments);

} // namespace korvane::ntfs
