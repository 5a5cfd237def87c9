/*
 * Totals the files under a root by extension for the results page. CountFileTypes resolves the
 * root and walks it with the folder walker, whose sink TTypeSink sums bytes and file counts per
 * extension and keeps a small heap of the biggest files of each type. The sink tracks the current
 * folder path only when biggest files are asked for, because those paths are the only thing that
 * needs it. After the walk the per-type maps become rows, which are sorted by bytes.
 */
#include "scan/FileTypeTotals.h"

#include "platform/FileExtension.h"
#include "platform/FolderWalker.h"
#include "platform/PathForms.h"
#include "platform/RealPath.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>
#include <utility>

namespace korvane {

namespace {

bool Bigger(const TPathSize& a, const TPathSize& b) {
    // Orders by size with the bigger first, and equal sizes by key; as a heap comparison this puts
    // the smallest kept file at the front.
    return a.Value > b.Value || (a.Value == b.Value && a.Key < b.Key);
}

struct TTypeSums {
    std::int64_t Bytes = 0;
    std::int64_t Files = 0;
    // A heap with the smallest kept file on top, so that a bigger one replaces it cheaply.
    std::vector<TPathSize> Biggest;
};

class TTypeSink final : public platform::IFolderWalkSink {
public:
    TTypeSink(platform::TFileCounting counting, TNativeString root, std::size_t biggest)
        : FCounting(counting), FFolder(std::move(root)), FBiggestKept(biggest) {}

    void FilesListed(std::int64_t, std::int64_t) override {}
    void LinkedFileListed(const platform::TLinkedFile&) override {}

    void FolderEntered(TNativeStringView name) override {
        // With no biggest files wanted, folder paths are never built, so entering and leaving do
        // nothing.
        if (FBiggestKept == 0) {
            return;
        }
        // Saves the length before the join so FolderLeft can cut the path back to the parent
        // without rebuilding it.
        FFolderLengths.push_back(FFolder.size());
        FFolder = platform::path_forms::NativeJoin(FFolder, name);
    }

    void FolderLeft() override {
        if (FBiggestKept == 0) {
            return;
        }
        FFolder.resize(FFolderLengths.back());
        FFolderLengths.pop_back();
    }

    void EntryListed(TNativeStringView name, const platform::TEntryStatus& status) override {
        if (status.Kind != platform::TEntryKind::File) {
            return;
        }
        const auto bytes = status.Size(FCounting.Measure);
        // The limit is exclusive: with the 65536 step, a file of exactly 65536 bytes is skipped.
        if (bytes <= FCounting.Limit) {
            return;
        }
        // By allocated size, a file with several names is counted only at the first name met,
        // keyed by its device and object numbers; other measures count every name.
        if (FCounting.Measure == platform::TSizeMeasure::Allocated && status.Links > 1 &&
            !FLinkedSeen.insert(std::make_pair(status.Identity.Device, status.Identity.Object))
                 .second) {
            return;
        }
        // The map keys on the folded extension, so on Windows "A.TXT" and "b.txt" share a row.
        auto& row = FRows[FileTypeOf(name)];
        row.Bytes += bytes;
        row.Files += 1;
        Keep(row.Biggest, name, bytes);
    }

    std::map<TNativeString, TTypeSums> FRows;

private:
    void Keep(std::vector<TPathSize>& biggest, TNativeStringView name, std::int64_t bytes) {
        if (biggest.size() == FBiggestKept) {
            // When the heap is full, a file no bigger than the smallest kept one is dropped, so
            // among equal sizes the first met stays; with FBiggestKept 0 both sizes are 0 and
            // nothing is ever kept.
            if (FBiggestKept == 0 || biggest.front().Value >= bytes) {
                return;
            }
            // pop_heap moves the smallest kept file to the back, where pop_back removes it before
            // the new one is pushed.
            std::pop_heap(biggest.begin(), biggest.end(), Bigger);
            biggest.pop_back();
        }
        biggest.push_back({platform::path_forms::NativeJoin(FFolder, name), bytes});
        std::push_heap(biggest.begin(), biggest.end(), Bigger);
    }

    platform::TFileCounting FCounting;
    std::set<std::pair<std::uint64_t, std::uint64_t>> FLinkedSeen;
    TNativeString FFolder;
    std::vector<std::size_t> FFolderLengths;
    std::size_t FBiggestKept;
};

} // namespace

TNativeString FileTypeOf(TNativeStringView name) {
    TNativeString extension(platform::ExtensionOf(name));
    platform::FoldExtension(extension);
    return extension;
}

TFileTypeTotals CountFileTypes(const std::filesystem::path& root, platform::TFileCounting counting,
                               const std::atomic<bool>& stop, std::size_t biggestPerType) {
    TFileTypeTotals totals;
    std::error_code error;
    const auto absolute = platform::RealPath(root, error);
    // An empty root or one RealPath cannot resolve is reported like a root the walk could not
    // enter.
    if (error || root.empty()) {
        totals.RootNotEntered = true;
        return totals;
    }
    TTypeSink sink(counting, absolute.native(), biggestPerType);
    // A stopped or unentered walk returns without rows or totals, so partial sums never reach the
    // caller.
    switch (
        platform::WalkFolderTree(absolute, counting, stop, sink, platform::TWalkDetail::Entries)) {
    case platform::TWalkResult::Finished:
        break;
    case platform::TWalkResult::Stopped:
        totals.Stopped = true;
        return totals;
    case platform::TWalkResult::RootNotEntered:
        totals.RootNotEntered = true;
        return totals;
    }
    // The map hands out rows in extension order, and the stable sort below keeps that order among
    // rows with equal bytes.
    for (auto& [extension, sums] : sink.FRows) {
        // Sorting a heap by its own order leaves it biggest first.
        std::sort_heap(sums.Biggest.begin(), sums.Biggest.end(), Bigger);
        totals.Rows.push_back(
            TFileTypeRow{extension, sums.Bytes, sums.Files, std::move(sums.Biggest)});
        totals.Bytes += sums.Bytes;
        totals.Files += sums.Files;
    }
    std::stable_sort(
        totals.Rows.begin(), totals.Rows.end(),
        [](const TFileTypeRow& a, const TFileTypeRow& b) { return a.Bytes > b.Bytes; });
    return totals;
}

} // namespace korvane
