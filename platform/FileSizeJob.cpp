#include "platform/FileSizeJob.h"

#include <algorithm>
#include <functional>

namespace korvane::platform {

namespace {

// Small enough to share a folder of a few thousand files, large enough that taking a slice costs
// nothing beside reading it.
constexpr std::size_t kSliceFiles = 256;

} // namespace

void TFileSizeJob::Start(const TOpenFolder& folder) {
    FFolder = &folder;
    FNames.clear();
    FStarts.clear();
    FStatuses.clear();
    FFound.clear();
    FCountedSizes.clear();
    FNextSlice.store(0, std::memory_order_relaxed);
    FFilesSeen.store(0, std::memory_order_relaxed);
    FCountedBytes.store(0, std::memory_order_relaxed);
    FLinked.clear();
}

void TFileSizeJob::Add(TNativeStringView name) {
    FStarts.push_back(static_cast<std::uint32_t>(FNames.size()));
    FNames.insert(FNames.end(), name.begin(), name.end());
    FNames.push_back(TNativeChar{});
    if (FDetail == TWalkDetail::Entries) {
        FStatuses.emplace_back();
        FFound.push_back(0);
    } else if (FDetail == TWalkDetail::Types) {
        FCountedSizes.push_back(-1);
    }
}

bool TFileSizeJob::ReadSlice() {
    if (FStop.load(std::memory_order_relaxed)) {
        return false;
    }
    const std::size_t first = FNextSlice.fetch_add(1, std::memory_order_relaxed) * kSliceFiles;
    if (first >= FStarts.size()) {
        return false;
    }
    const std::size_t end = std::min(first + kSliceFiles, FStarts.size());
    const bool byAllocation = FCounting.Measure == TSizeMeasure::Allocated;
    const bool keep = FDetail == TWalkDetail::Entries;
    const bool keepSizes = FDetail == TWalkDetail::Types;
    std::int64_t filesSeen = 0;
    std::int64_t countedBytes = 0;
    for (std::size_t i = first; i < end; ++i) {
        // Listed as a regular file, but it may have been replaced since: look again.
        TEntryStatus status;
        if (FFolder->ReadStatus(Name(i), status)) {
            continue;
        }
        if (keep) {
            FStatuses[i] = status;
            FFound[i] = 1;
        }
        if (status.Kind != TEntryKind::File) {
            continue;
        }
        ++filesSeen;
        const std::int64_t size = status.Size(FCounting.Measure);
        if (size <= FCounting.Limit) {
            continue;
        }
        if (byAllocation && status.Links > 1) {
            const std::lock_guard lock(FLinkedMutex);
            FLinked.push_back({status.Identity, size, Name(i)});
        } else {
            countedBytes += size;
            if (keepSizes) {
                FCountedSizes[i] = size;
            }
        }
    }
    FFilesSeen.fetch_add(filesSeen, std::memory_order_relaxed);
    FCountedBytes.fetch_add(countedBytes, std::memory_order_relaxed);
    return true;
}

const std::vector<TLinkedFile>& TFileSizeJob::LinkedFiles() {
    // Slices end in any order; the names lie in the order they were added, one after the other.
    std::sort(FLinked.begin(), FLinked.end(), [](const TLinkedFile& a, const TLinkedFile& b) {
        return std::less<>()(a.Name.data(), b.Name.data());
    });
    return FLinked;
}

} // namespace korvane::platform
