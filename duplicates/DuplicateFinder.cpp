#include "duplicates/DuplicateFinder.h"

#include "duplicates/ByteComparison.h"
#include "duplicates/CheckedFile.h"
#include "duplicates/ContentHash.h"
#include "duplicates/ParallelFor.h"
#include "platform/DiskKind.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <tuple>

namespace korvane {

namespace {

// The first block sorts most candidates apart: files of one length that differ mostly differ
// early. A file no longer than it is hashed whole there.
constexpr std::size_t kFirstBlock = 4096;
// Up to this many files of one first block are compared without a whole hash: at worst each is
// compared with each, fewer reads than hashing all and then comparing those equal.
constexpr std::size_t kCompareWithoutHash = 4;
// What a reader hashes at a time.
constexpr std::size_t kHashChunk = 256 << 10;
// Readers on storage without a seek penalty; one on a spinning disk, which many would make seek.
constexpr std::size_t kReadersOnSolidStorage = 8;

constexpr std::size_t kNoGroup = SIZE_MAX;

struct TCandidate {
    std::size_t File = 0;
    // As listed, then as first opened.
    platform::TFileState State;
    TContentHash Hash;
    // The group the last step put it in; kNoGroup once no other file can be equal to it.
    std::size_t Group = 0;
    TReadOutcome Outcome = TReadOutcome::Read;

    bool Alive() const { return Outcome == TReadOutcome::Read; }
};

struct THashBuffers {
    std::unique_ptr<char[]> Bytes{new char[kHashChunk]};
    TContentHasher Hasher;
};

} // namespace

class TDuplicateFinder::TSearch {
public:
    TSearch(TDuplicateFinder& finder, std::vector<TListedFile>& files,
            const std::atomic<bool>& stop)
        : FFinder(finder),
          FFiles(files), FContext{stop, finder.FFilesRead, finder.FBytesRead, finder.FOpenHook} {}

    TDuplicateReport Run() {
        TDuplicateReport report;
        TakeCandidates(report);
        auto groups = GroupBy([](const TCandidate& c) { return std::make_tuple(c.State.Length); });
        PlanReading(groups, [](std::int64_t length) {
            return std::min<std::int64_t>(length, kFirstBlock);
        });
        const auto all = Members(groups);
        ParallelFor<THashBuffers>(all.size(), FFinder.FReaders,
                                  [&](std::size_t index, THashBuffers& buffers) {
                                      HashFirstBlock(FCandidates[all[index]], buffers);
                                  });
        groups =
            GroupBy([](const TCandidate& c) { return std::make_tuple(c.State.Length, c.Hash); });
        auto large = groups;
        // A file no longer than the first block was hashed whole; a few files are cheaper to
        // compare at once than to hash first.
        std::erase_if(large, [&](const auto& group) {
            return LengthOf(group) <= static_cast<std::int64_t>(kFirstBlock) ||
                   group.size() <= kCompareWithoutHash;
        });
        PlanReading(large, [](std::int64_t length) { return length; });
        const auto longer = Members(large);
        ParallelFor<THashBuffers>(longer.size(), FFinder.FReaders,
                                  [&](std::size_t index, THashBuffers& buffers) {
                                      HashWhole(FCandidates[longer[index]], buffers);
                                  });
        groups = GroupBy(
            [](const TCandidate& c) { return std::make_tuple(c.Group, c.State.Length, c.Hash); });
        PlanComparisons(groups);
        std::vector<TGroups> confirmed(groups.size());
        ParallelFor<TByteComparison>(groups.size(), FFinder.FReaders,
                                     [&](std::size_t index, TByteComparison& comparison) {
                                         confirmed[index] = Confirm(groups[index], comparison);
                                     });
        if (FContext.Stopped()) {
            report.Stopped = true;
            return report;
        }
        for (const auto& found : confirmed) {
            for (const auto& group : found) {
                report.Groups.push_back(MakeGroup(group));
            }
        }
        SortGroups(report.Groups);
        for (const auto& candidate : FCandidates) {
            report.Changed += candidate.Outcome == TReadOutcome::Changed ? 1 : 0;
            report.Unreadable += candidate.Outcome == TReadOutcome::Unreadable ? 1 : 0;
        }
        return report;
    }

private:
    using TGroup = std::vector<std::size_t>; // candidate numbers
    using TGroups = std::vector<TGroup>;

    // One candidate per file (the first name of a hard-linked file), of a length shared.
    void TakeCandidates(TDuplicateReport& report) {
        std::vector<std::size_t> order(FFiles.size());
        for (std::size_t index = 0; index < order.size(); ++index) {
            order[index] = index;
        }
        const auto key = [&](std::size_t index) {
            const auto& file = FFiles[index];
            return std::make_tuple(file.Length, file.Identity.Device, file.Identity.Object, index);
        };
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
        std::vector<std::size_t> kept;
        for (std::size_t at = 0; at < order.size(); ++at) {
            if (at > 0 && FFiles[order[at - 1]].Identity == FFiles[order[at]].Identity) {
                ++report.HardLinks;
                continue;
            }
            kept.push_back(order[at]);
        }
        for (std::size_t at = 0; at < kept.size(); ++at) {
            const auto length = FFiles[kept[at]].Length;
            const bool shared = (at > 0 && FFiles[kept[at - 1]].Length == length) ||
                                (at + 1 < kept.size() && FFiles[kept[at + 1]].Length == length);
            if (shared) {
                const auto& file = FFiles[kept[at]];
                TCandidate candidate;
                candidate.File = kept[at];
                candidate.State = {file.Identity, file.Length, 0};
                FCandidates.push_back(candidate);
            }
        }
        report.Candidates = static_cast<std::int64_t>(FCandidates.size());
    }

    // Groups of at least two living candidates of the last step's groups with equal keys; each
    // candidate learns its new group.
    template <typename TKey>
    TGroups GroupBy(TKey&& key) {
        std::vector<std::size_t> alive;
        for (std::size_t index = 0; index < FCandidates.size(); ++index) {
            if (FCandidates[index].Alive() && FCandidates[index].Group != kNoGroup) {
                alive.push_back(index);
            }
        }
        std::stable_sort(alive.begin(), alive.end(), [&](std::size_t a, std::size_t b) {
            return key(FCandidates[a]) < key(FCandidates[b]);
        });
        TGroups groups;
        for (std::size_t start = 0; start < alive.size();) {
            std::size_t end = start + 1;
            while (end < alive.size() &&
                   key(FCandidates[alive[end]]) == key(FCandidates[alive[start]])) {
                ++end;
            }
            if (end - start >= 2) {
                groups.emplace_back(alive.begin() + static_cast<std::ptrdiff_t>(start),
                                    alive.begin() + static_cast<std::ptrdiff_t>(end));
            }
            start = end;
        }
        for (const auto index : alive) {
            FCandidates[index].Group = kNoGroup;
        }
        for (std::size_t group = 0; group < groups.size(); ++group) {
            for (const auto index : groups[group]) {
                FCandidates[index].Group = group;
            }
        }
        return groups;
    }

    // All members of the groups, for handing out one at a time, in the order of their file
    // numbers: on most file systems close to where they lie on the disk, which a disk that seeks
    // reads faster.
    std::vector<std::size_t> Members(const TGroups& groups) const {
        std::vector<std::size_t> members;
        for (const auto& group : groups) {
            members.insert(members.end(), group.begin(), group.end());
        }
        std::sort(members.begin(), members.end(), [this](std::size_t a, std::size_t b) {
            const auto& first = FCandidates[a].State.Identity;
            const auto& second = FCandidates[b].State.Identity;
            return std::tie(first.Device, first.Object) < std::tie(second.Device, second.Object);
        });
        return members;
    }

    std::int64_t LengthOf(const TGroup& group) const {
        return FCandidates[group.front()].State.Length;
    }

    template <typename TBytes>
    void PlanReading(const TGroups& groups, TBytes&& bytesOf) {
        std::int64_t files = 0;
        std::int64_t bytes = 0;
        for (const auto& group : groups) {
            files += static_cast<std::int64_t>(group.size());
            bytes += static_cast<std::int64_t>(group.size()) * bytesOf(LengthOf(group));
        }
        FFinder.FFilesToRead.fetch_add(files, std::memory_order_relaxed);
        FFinder.FBytesToRead.fetch_add(bytes, std::memory_order_relaxed);
    }

    // Every member once, and the reference once more for each batch after the first.
    void PlanComparisons(const TGroups& groups) {
        std::int64_t files = 0;
        std::int64_t bytes = 0;
        for (const auto& group : groups) {
            const auto others = group.size() - 1;
            const auto reads = static_cast<std::int64_t>(
                others + (others + TByteComparison::kBatch - 1) / TByteComparison::kBatch);
            files += reads;
            bytes += reads * LengthOf(group);
        }
        FFinder.FFilesToRead.fetch_add(files, std::memory_order_relaxed);
        FFinder.FBytesToRead.fetch_add(bytes, std::memory_order_relaxed);
    }

    void HashFirstBlock(TCandidate& candidate, THashBuffers& buffers) {
        if (FContext.Stopped()) {
            return;
        }
        platform::TFileContent file;
        candidate.Outcome =
            OpenChecked(FContext, FFiles[candidate.File].Path, candidate.State, false, file);
        if (!candidate.Alive()) {
            return;
        }
        candidate.State = file.State();
        const auto wanted = std::min<std::int64_t>(candidate.State.Length, kFirstBlock);
        const auto got = ReadFull(file, buffers.Bytes.get(), static_cast<std::size_t>(wanted));
        if (got < 0) {
            candidate.Outcome = TReadOutcome::Unreadable;
            return;
        }
        FContext.CountBytes(got);
        FContext.CountFile();
        if (got != wanted) {
            candidate.Outcome = TReadOutcome::Changed;
            return;
        }
        // Whether it changed while it was read shows when it is compared: every group is.
        candidate.Hash = HashBytes(buffers.Bytes.get(), static_cast<std::size_t>(got));
    }

    void HashWhole(TCandidate& candidate, THashBuffers& buffers) {
        if (FContext.Stopped()) {
            return;
        }
        platform::TFileContent file;
        candidate.Outcome =
            OpenChecked(FContext, FFiles[candidate.File].Path, candidate.State, true, file);
        if (!candidate.Alive()) {
            return;
        }
        buffers.Hasher.Reset();
        std::int64_t total = 0;
        for (;;) {
            if (FContext.Stopped()) {
                return;
            }
            const auto got = ReadFull(file, buffers.Bytes.get(), kHashChunk);
            if (got < 0) {
                candidate.Outcome = TReadOutcome::Unreadable;
                return;
            }
            FContext.CountBytes(got);
            buffers.Hasher.Add(buffers.Bytes.get(), static_cast<std::size_t>(got));
            total += got;
            if (got < static_cast<std::int64_t>(kHashChunk)) {
                break;
            }
        }
        FContext.CountFile();
        if (total != candidate.State.Length) {
            candidate.Outcome = TReadOutcome::Changed;
        }
        candidate.Hash = buffers.Hasher.Result();
    }

    // The groups of truly equal files among candidates of one hash: each pass takes the first
    // file left as the reference and keeps those equal to it; those that differ (a hash
    // collision) go round again.
    TGroups Confirm(TGroup left, TByteComparison& comparison) {
        TGroups found;
        std::vector<TComparedFile> batch;
        std::vector<TCompareVerdict> verdicts(TByteComparison::kBatch);
        while (left.size() >= 2 && !FContext.Stopped()) {
            auto& reference = FCandidates[left.front()];
            TGroup equal{left.front()};
            TGroup again;
            for (std::size_t start = 1; start < left.size(); start += TByteComparison::kBatch) {
                const auto end = std::min(left.size(), start + TByteComparison::kBatch);
                if (!reference.Alive()) {
                    again.insert(again.end(), left.begin() + static_cast<std::ptrdiff_t>(start),
                                 left.begin() + static_cast<std::ptrdiff_t>(end));
                    continue;
                }
                batch.clear();
                for (std::size_t at = start; at < end; ++at) {
                    const auto& other = FCandidates[left[at]];
                    batch.push_back(TComparedFile{&FFiles[other.File].Path, other.State});
                }
                reference.Outcome = comparison.Compare(
                    FContext, TComparedFile{&FFiles[reference.File].Path, reference.State}, batch,
                    verdicts);
                if (!reference.Alive()) {
                    // What matched it so far matched a file that has since changed.
                    again.insert(again.end(), equal.begin() + 1, equal.end());
                    equal.resize(1);
                    again.insert(again.end(), left.begin() + static_cast<std::ptrdiff_t>(start),
                                 left.begin() + static_cast<std::ptrdiff_t>(end));
                    continue;
                }
                for (std::size_t at = start; at < end; ++at) {
                    auto& other = FCandidates[left[at]];
                    switch (verdicts[at - start]) {
                    case TCompareVerdict::Same:
                        equal.push_back(left[at]);
                        break;
                    case TCompareVerdict::Differs:
                        again.push_back(left[at]);
                        break;
                    case TCompareVerdict::Changed:
                        other.Outcome = TReadOutcome::Changed;
                        break;
                    case TCompareVerdict::Unreadable:
                        other.Outcome = TReadOutcome::Unreadable;
                        break;
                    }
                }
            }
            if (equal.size() >= 2) {
                found.push_back(std::move(equal));
            }
            if (again.size() >= 2) {
                PlanComparisons(TGroups{again});
            }
            left = std::move(again);
        }
        return found;
    }

    TDuplicateGroup MakeGroup(const TGroup& members) {
        TDuplicateGroup group;
        group.Length = FCandidates[members.front()].State.Length;
        for (const auto index : members) {
            auto& candidate = FCandidates[index];
            group.Copies.push_back(
                TDuplicateCopy{std::move(FFiles[candidate.File].Path), candidate.State});
        }
        std::sort(group.Copies.begin(), group.Copies.end(),
                  [](const TDuplicateCopy& a, const TDuplicateCopy& b) { return a.Path < b.Path; });
        return group;
    }

    static void SortGroups(std::vector<TDuplicateGroup>& groups) {
        std::sort(groups.begin(), groups.end(),
                  [](const TDuplicateGroup& a, const TDuplicateGroup& b) {
                      if (a.Wasted() != b.Wasted()) {
                          return a.Wasted() > b.Wasted();
                      }
                      if (a.Length != b.Length) {
                          return a.Length > b.Length;
                      }
                      return a.Copies.front().Path < b.Copies.front().Path;
                  });
    }

    TDuplicateFinder& FFinder;
    std::vector<TListedFile>& FFiles;
    TReadContext FContext;
    std::vector<TCandidate> FCandidates;
};

TDuplicateFinder::TDuplicateFinder(std::size_t readers) : FReaders(readers) {}

TDuplicateReport TDuplicateFinder::Find(std::vector<TListedFile> files,
                                        const std::atomic<bool>& stop) {
    if (FReaders == 0) {
        FReaders = !files.empty() &&
                           platform::DiskKindOf(files.front().Path) == platform::TDiskKind::Spinning
                       ? 1
                       : kReadersOnSolidStorage;
    }
    return TSearch(*this, files, stop).Run();
}

TDuplicateProgress TDuplicateFinder::Progress() const {
    return TDuplicateProgress{
        FFilesRead.load(std::memory_order_relaxed), FFilesToRead.load(std::memory_order_relaxed),
        FBytesRead.load(std::memory_order_relaxed), FBytesToRead.load(std::memory_order_relaxed)};
}

} // namespace korvane
