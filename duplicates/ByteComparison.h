#pragma once

#include "duplicates/CheckedFile.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>

namespace korvane {

// A file to compare and its state when it was listed or first read.
struct TComparedFile {
    const TNativeString* Path = nullptr;
    platform::TFileState State;
    // Whether State holds the time the file had when it was first read; a listing tells none.
    bool TimeKnown = false;
};

// What a comparison found of one file.
struct TCompareVerdict {
    // Read unless it changed or could not be read; then its class means nothing.
    TReadOutcome Outcome = TReadOutcome::Read;
    // The first file of the batch whose content equals this one's: itself when there is none.
    std::size_t Class = 0;
    // As it was opened.
    platform::TFileState State;
};

// Sorts files of one length into classes of equal content byte for byte, reading them side by side
// a chunk at a time, so the memory it takes does not depend on the files' sizes. Each file is read
// once, and only as far as another one is still equal to it. One comparison serves one thread.
class TByteComparison {
public:
    // Files compared at once.
    static constexpr std::size_t kBatch = 16;
    static constexpr std::size_t kChunk = 64 << 10;

    TByteComparison();

    // Sets the verdict of each of `files` (at most kBatch, all of one length), reading
    // `firstChunk` bytes (at most kChunk) of each first. Returns early, verdicts unfinished, once
    // the search is asked to stop.
    void Compare(const TReadContext& context, std::span<const TComparedFile> files,
                 std::span<TCompareVerdict> verdicts, std::size_t firstChunk);

private:
    std::unique_ptr<char[]> FBuffers;
};

} // namespace korvane
