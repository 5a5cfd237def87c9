#pragma once

#include "base/NativeString.h"
#include "scan/SavedScanReader.h"
#include "scan/ScanSource.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace korvane {

// What one saved scan may make the reader keep, whatever the size of the file: a small gzip file
// can unpack into gigabytes of names. A real tree of that many entries is rare; a file beyond
// either figure is refused at the entry that passes it. Folders and counted files are kept, each
// with its name; links and excluded entries are read past and count against neither.
inline constexpr std::uint64_t kSavedScanMaxEntries = 16'000'000;
inline constexpr std::uint64_t kSavedScanMaxNameBytes = 256ULL * 1024 * 1024;

struct TSavedScanBounds {
    std::uint64_t Entries = kSavedScanMaxEntries;
    std::uint64_t NameBytes = kSavedScanMaxNameBytes;
};

// A scan read back from a file, made elsewhere or earlier: its folders, their files and the
// totals a live scan of the same tree would have counted (regular files strictly larger than the
// limit; links, other non-regular entries and what the writer left out count nothing). Nothing in
// it may be deleted: the folders it names are not this machine's folders of now.
//
// Like a live scan's table it holds the folders above the scanned one too, up to the top, each
// with the scanned folder's total. Read-only once built, from any thread.
class TSavedScan final : public IScanSource {
public:
    // Reads a saved scan, plain or gzip-compressed. Throws TSavedScanError when its text is not a
    // saved scan, passes the bounds or does not fit in memory, and std::system_error when the file
    // cannot be opened or read.
    // Files count by the measure given, as a live scan's do: by their allocated size (dsize) each
    // object once however many names it has, or by their length (asize) each name.
    static std::shared_ptr<const TSavedScan>
    Load(const std::filesystem::path& file, std::int64_t fileSizeLimit,
         platform::TSizeMeasure measure = platform::TSizeMeasure::Length,
         const TSavedScanBounds& bounds = {});
    // Reads the text of a saved scan; throws TSavedScanError.
    static std::shared_ptr<const TSavedScan>
    Read(ISavedScanInput& input, std::int64_t fileSizeLimit,
         platform::TSizeMeasure measure = platform::TSizeMeasure::Length,
         const TSavedScanBounds& bounds = {});

    // The key of the folder that was scanned.
    const TNativeString& RootPath() const { return FRootPath; }
    std::int64_t FileSizeLimit() const { return FFileSizeLimit; }
    platform::TSizeMeasure Measure() const { return FMeasure; }
    // Folders below the scanned one and regular files, as a live scan counts them in its
    // progress.
    std::int64_t FolderCount() const { return FFolderCount; }
    std::int64_t FileCount() const { return FFileCount; }

    std::optional<std::int64_t> FolderSize(TNativeStringView key) const override;
    std::optional<platform::TFolderListing> ListFolder(TNativeStringView path) const override;
    bool CanDelete() const override { return false; }

    // Calls visit(const TNativeString& key, std::int64_t bytes) for every folder with something
    // counted, each before the folders below it, as a live scan's table does.
    template <typename TVisit>
    void ForEach(TVisit&& visit) const {
        TNativeString key;
        std::vector<std::pair<std::uint32_t, std::size_t>> path;
        for (std::uint32_t folder = 0; folder < FFolders.size(); ++folder) {
            if (FFolders[folder].Total > 0) {
                visit(KeyOf(folder, key, path), FFolders[folder].Total);
            }
        }
    }

    TSavedScan() = default;

private:
    class TBuilder;
    static constexpr std::uint32_t kNone = UINT32_MAX;
    // The parent of a folder merged into another of its name, which stands in for it.
    static constexpr std::uint32_t kMerged = UINT32_MAX - 1;

    struct TName {
        std::size_t Offset = 0;
        std::uint32_t Length = 0;
    };
    struct TFolder {
        std::uint32_t Parent = kNone;
        TName Name;
        std::int64_t Total = 0;
        std::uint32_t FirstItem = kNone;
        std::uint32_t LastItem = kNone;
    };
    struct TItem {
        TName Name;
        std::int64_t Size = 0;
        // The folder this item is, or kNone for a file.
        std::uint32_t Folder = kNone;
        std::uint32_t Next = kNone;
    };

    TNativeStringView NameOf(const TName& name) const {
        return TNativeStringView(FNames).substr(name.Offset, name.Length);
    }
    std::uint32_t Slot(std::uint32_t parent, TNativeStringView name) const;
    std::uint32_t Lookup(std::uint32_t parent, TNativeStringView name) const;
    std::uint32_t FindFolder(TNativeStringView key) const;
    void Seal();
    void Merge(std::uint32_t folder, std::uint32_t into);
    void AppendName(std::uint32_t folder, TNativeString& key,
                    std::vector<std::pair<std::uint32_t, std::size_t>>& path) const;
    const TNativeString& KeyOf(std::uint32_t folder, TNativeString& key,
                               std::vector<std::pair<std::uint32_t, std::size_t>>& path) const;

    TNativeString FRootPath;
    std::int64_t FFileSizeLimit = 0;
    platform::TSizeMeasure FMeasure = platform::TSizeMeasure::Length;
    std::int64_t FFolderCount = 0;
    std::int64_t FFileCount = 0;
    std::vector<TFolder> FFolders;
    std::vector<TItem> FItems;
    TNativeString FNames;
    // Open addressing over folder numbers, kNone in empty slots.
    std::vector<std::uint32_t> FIndex;
};

} // namespace korvane
