#pragma once

#include "base/NativeString.h"
#include "platform/FolderReader.h"
#include "platform/FolderWalker.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace korvane::platform {

// Regular files of one folder, listed and waiting to have their sizes read: one status call each,
// most of a walk's work. A big folder's files are read a slice at a time by whoever has time: the
// walker that listed them and idle crew threads beside it. Walking with types, each file's counted
// size is kept for the walker to sum by type; walking with entries, every entry that is not a
// folder is looked at, and each status is kept for the walker to report.
class TFileSizeJob {
public:
    TFileSizeJob(TFileCounting counting, TWalkDetail detail, const std::atomic<bool>& stop)
        : FCounting(counting), FDetail(detail), FStop(stop) {}
    TFileSizeJob(const TFileSizeJob&) = delete;
    TFileSizeJob& operator=(const TFileSizeJob&) = delete;

    // On the walker, before the slices are read: starts over for the files of `folder`, which
    // must stay open until they are all read.
    void Start(const TOpenFolder& folder);
    void Add(TNativeStringView name);
    std::size_t Size() const { return FStarts.size(); }

    // Reads the sizes of the next slice; false when none is left or the walk is stopping.
    bool ReadSlice();

    // Once every slice is read: the regular files seen, the sum of the sizes of those that
    // count, and the counted files with other names, whose sizes that sum leaves out, in the
    // order they were added.
    std::int64_t FilesSeen() const { return FFilesSeen.load(std::memory_order_relaxed); }
    std::int64_t CountedBytes() const { return FCountedBytes.load(std::memory_order_relaxed); }
    const std::vector<TLinkedFile>& LinkedFiles();
    // Walking with types, once every slice is read: the size the file added `index`th counted
    // with in CountedBytes, -1 when it was not counted there.
    std::int64_t CountedSize(std::size_t index) const { return FCountedSizes[index]; }
    // Walking with entries, once every slice is read: the entry added `index`th and its status,
    // null when it was gone by then.
    TNativeStringView Name(std::size_t index) const {
        return TNativeStringView(FNames.data() + FStarts[index]);
    }
    const TEntryStatus* Status(std::size_t index) const {
        return FFound[index] ? &FStatuses[index] : nullptr;
    }

    // Kept by the crew, under its lock: the threads reading slices of this job.
    std::size_t Helpers = 0;

private:
    TFileCounting FCounting;
    TWalkDetail FDetail;
    const std::atomic<bool>& FStop;
    const TOpenFolder* FFolder = nullptr;
    // NUL-terminated names, and where each starts.
    std::vector<TNativeChar> FNames;
    std::vector<std::uint32_t> FStarts;
    // Walking with entries: each entry's status, and whether it was still there. Each slot is
    // written by the thread that reads its slice, and read once the job is unshared.
    std::vector<TEntryStatus> FStatuses;
    std::vector<char> FFound;
    // Walking with types: each file's counted size, written as the statuses are.
    std::vector<std::int64_t> FCountedSizes;
    std::atomic<std::size_t> FNextSlice{0};
    std::atomic<std::int64_t> FFilesSeen{0};
    std::atomic<std::int64_t> FCountedBytes{0};
    // Files with several names are rare: one lock for the slices that find them is enough.
    std::mutex FLinkedMutex;
    std::vector<TLinkedFile> FLinked;
};

} // namespace korvane::platform
