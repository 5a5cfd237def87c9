#pragma once

#include "duplicates/FileListing.h"
#include "platform/FileContent.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace korvane {

// One of the files of a group, as it was when its bytes were compared.
struct TDuplicateCopy {
    TNativeString Path;
    platform::TFileState State;
};

// Files with the same content, each a file of its own (hard links to one file are one file).
struct TDuplicateGroup {
    std::int64_t Length = 0;
    // Sorted by path.
    std::vector<TDuplicateCopy> Copies;

    // What removing all copies but one frees.
    std::int64_t Wasted() const { return Length * static_cast<std::int64_t>(Copies.size() - 1); }
};

struct TDuplicateReport {
    // By wasted bytes, the most first.
    std::vector<TDuplicateGroup> Groups;
    // Files, hard links to one file counted once, that share their length with another.
    std::int64_t Candidates = 0;
    // Names left out as further hard links to a file already listed.
    std::int64_t HardLinks = 0;
    // Files left out because they changed, went or became something else during the search.
    std::int64_t Changed = 0;
    // Files left out because they could not be opened or read.
    std::int64_t Unreadable = 0;
    bool Stopped = false;
};

// Reading done of the reading planned; the plan grows as the search learns more.
struct TDuplicateProgress {
    std::int64_t FilesRead = 0;
    std::int64_t FilesToRead = 0;
    std::int64_t BytesRead = 0;
    std::int64_t BytesToRead = 0;
};

// Finds files with equal content among listed files. Files of equal length are candidates; a few
// of one length are compared byte for byte at once, more are first sorted into groups by the hash
// of their first block, then of the whole file, and every group is then compared byte for byte,
// so two files are never reported equal that are not. A file whose identity, length or
// modification time differs from what was listed or first read is left out.
//
// Files are read by several threads at once, each with buffers of a fixed size, so the memory
// in flight is bounded whatever the files' sizes and number. One finder serves one search.
class TDuplicateFinder {
public:
    // Called on a reading thread with each path before it is opened (tests change files here).
    using TOpenHook = std::function<void(const std::filesystem::path&)>;

    // readers: threads that read at once; 0 picks by the disk of the first file.
    explicit TDuplicateFinder(std::size_t readers = 0);

    void SetOpenHook(TOpenHook hook) { FOpenHook = std::move(hook); }

    // Searches on the calling thread and its readers; returns early, Stopped set and no groups,
    // once `stop` is seen.
    TDuplicateReport Find(std::vector<TListedFile> files, const std::atomic<bool>& stop);

    // Callable from any thread while Find runs.
    TDuplicateProgress Progress() const;

private:
    class TSearch;
    friend class TSearch;

    std::size_t FReaders;
    TOpenHook FOpenHook;
    std::atomic<std::int64_t> FFilesRead{0};
    std::atomic<std::int64_t> FFilesToRead{0};
    std::atomic<std::int64_t> FBytesRead{0};
    std::atomic<std::int64_t> FBytesToRead{0};
};

} // namespace korvane
