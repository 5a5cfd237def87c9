#pragma once

#include "duplicates/CheckedFile.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>

namespace korvane {

// A file to compare and its state when it was first read.
struct TComparedFile {
    const TNativeString* Path = nullptr;
    platform::TFileState State;
};

enum class TCompareVerdict : std::uint8_t { Same, Differs, Changed, Unreadable };

// Compares files with one reference byte for byte, reading them side by side a chunk at a time,
// so the memory it takes does not depend on the files' sizes. One comparison serves one thread.
class TByteComparison {
public:
    // Files compared with the reference at once.
    static constexpr std::size_t kBatch = 15;
    static constexpr std::size_t kChunk = 64 << 10;

    TByteComparison();

    // Compares each of `others` (at most kBatch) with `reference`, all of one length, and sets
    // its verdict. Returns how reading the reference went; unless Read, no verdict is set.
    TReadOutcome Compare(const TReadContext& context, const TComparedFile& reference,
                         std::span<const TComparedFile> others,
                         std::span<TCompareVerdict> verdicts);

private:
    std::unique_ptr<char[]> FBuffers;
};

} // namespace korvane
