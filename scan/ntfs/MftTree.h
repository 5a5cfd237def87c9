#pragma once

#include "base/NativeString.h"
#include "platform/SizeMeasure.h"
#include "scan/FolderSizeTable.h"
#include "scan/ScanFileTypes.h"
#include "scan/ntfs/MftReader.h"

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvane::ntfs {

// Builds a scan's folder-size table from the records of a master file table, by the rules of the
// folder walk: only regular files count, by the measure and above the limit; a file counts in
// the folder of each of its names, except that by allocated size a file with several names counts
// once, in the first of its folders in walk order (folders before their subfolders, names in the
// volume's order); reparse points (links, junctions) are neither counted nor entered; the
// volume's metafiles and what is below them are not shown.
//
// It keeps one slot per folder and nothing per file: a file's size goes to its folder's slot as
// its record passes by, and to the folder's row of the file's type (few per folder). The types
// are totalled by the rules of the walk's too, the first name in walk order giving a linked
// file's.
class TMftTree final : public IMftRecordSink {
public:
    TMftTree(platform::TFileCounting counting, std::vector<char16_t> upCase);

    void Record(std::uint64_t number, const TRecordFacts& facts) override;

    // Fills the table for the scan root: the folder reached from the volume's top folder through
    // the names in `below`, whose key is rootKey. False with the reason when the records do not
    // hold together (a loop of folders, no top folder) or the root is not among them. The file
    // types of the root and of the folders below it with at least keptFolderFiles counted files
    // go to types.
    bool Build(TNativeStringView rootKey, const std::vector<std::u16string>& below,
               TFolderSizeTable& table, TScanFileTypes& types, std::int64_t keptFolderFiles,
               std::string& why);

    // While the records pass by, what those read so far hold over the whole volume: folders,
    // regular files by their shown names and the bytes counted.
    std::int64_t FoldersRead() const { return FFoldersRead; }
    std::int64_t FilesRead() const { return FFilesRead; }
    std::int64_t BytesRead() const { return FBytesRead; }

    // Once built, what a walk of the root would have met: the folders below it, the regular
    // files in them and the bytes counted.
    std::int64_t FoldersSeen() const { return FFoldersSeen; }
    std::int64_t FilesSeen() const { return FFilesSeen; }
    std::int64_t CountedBytes() const { return FCountedBytes; }

private:
    struct TFolder {
        std::uint64_t Parent = 0;
        std::uint32_t NameAt = 0;
        std::uint16_t NameLength = 0;
        bool IsFolder = false;
        bool Reparse = false;
        std::int64_t Own = 0;
        // Regular files listed in it, counted or not.
        std::int64_t Files = 0;
        // The first of its counted files' rows in FTypeRows, UINT32_MAX for none.
        std::uint32_t TypesAt = UINT32_MAX;
    };
    // The counted files of one type in one folder; the folder's rows are chained.
    struct TTypeRow {
        std::int64_t Bytes;
        std::int64_t Files;
        std::uint32_t Type;
        std::uint32_t Next;
    };
    struct TKeptName {
        std::uint64_t Parent;
        TNameSpace Space;
        std::vector<std::byte> Units;
    };
    // A record whose attributes are spread over several records, gathered until all are read.
    struct TSpread {
        bool HaveBase = false;
        std::uint16_t Sequence = 0;
        // The base's sequence number that its extension records name, 0 until one is seen.
        std::uint16_t ExtendedSequence = 0;
        bool Folder = false;
        bool Reparse = false;
        std::vector<TKeptName> Names;
        bool HaveData = false;
        std::int64_t Length = 0;
        std::int64_t Allocated = 0;
    };
    struct TLinked {
        std::int64_t Bytes;
        std::uint32_t ParentsAt;
        std::uint32_t ParentCount;
    };

    std::uint32_t Slot(std::uint64_t reference);
    void Gather(std::uint64_t number, const TRecordFacts& facts);
    void Take(std::uint64_t number, std::uint16_t sequence, bool folder, bool reparse,
              std::span<const TFileName> names, std::int64_t length, std::int64_t allocated);
    bool FindLoop() const;
    // The type of a name, numbered here in the order types are met.
    std::uint32_t TypeOf(std::span<const std::byte> units);
    void AddToType(std::uint32_t slot, std::uint32_t type, std::int64_t bytes);
    bool Less(std::uint32_t a, std::uint32_t b) const;
    std::u16string_view NameOf(std::uint32_t slot) const {
        return {FNames.data() + FFolders[slot].NameAt, FFolders[slot].NameLength};
    }

    platform::TFileCounting FCounting;
    std::vector<char16_t> FUpCase;
    std::vector<TFolder> FFolders;
    std::unordered_map<std::uint64_t, std::uint32_t> FSlots;
    std::vector<char16_t> FNames;
    std::unordered_map<std::uint64_t, TSpread> FSpread;
    std::vector<TLinked> FLinked;
    std::vector<std::uint64_t> FLinkedParents;
    // The type of each name in FLinkedParents.
    std::vector<std::uint32_t> FLinkedTypes;
    std::vector<TTypeRow> FTypeRows;
    // Each type's extension, and its number by extension; FTypeKey is reused for the look-ups.
    std::vector<std::u16string> FTypeExtensions;
    std::unordered_map<std::u16string, std::uint32_t> FTypeNumbers;
    std::u16string FTypeKey;
    std::uint64_t FTopReference = 0;
    bool FHaveTop = false;
    std::int64_t FFoldersRead = 0;
    std::int64_t FFilesRead = 0;
    std::int64_t FBytesRead = 0;
    std::int64_t FFoldersSeen = 0;
    std::int64_t FFilesSeen = 0;
    std::int64_t FCountedBytes = 0;
};

} // namespace korvane::ntfs
