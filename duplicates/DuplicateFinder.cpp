#include "duplicates/DuplicateFinder.h"

#include "duplicates/ByteComparison.h"
#include "duplicates/CheckedFile.h"
#include "duplicates/ContentHash.h"
#include "duplicates/ParallelFor.h"
#include "platform/DiskKind.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>
#include <tuple>

namespace korvane {

namespace {

// The first block sorts most candidates apart: files of one length that differ mostly differ
// early. A file no longer than it is hashed whole there.
constexpr std::size_t kFirstBlock = 4096;
// Up to this many files of one first block are compared at once without a whole hash, each read
// once; more are first sorted apart by their whole hash, which needs a reading of its own.
constexpr std::size_t kCompareWithoutHash = TByteComparison::kBatch;
// What a reader hashes at a time.
constexpr std::size_t kHashChunk = 256 << 10;
// Readers on storage without a seek penalty; one on a spinning disk, which many would make seek.
constexpr std::size_t kReadersOnSolidStorage = 8;

// Files of one folder read with it open once, at most: enough that opening it costs little,
// few enough that the runs of a large folder spread over the readers.
constexpr std::size_t kFilesPerRun = 64;
constexpr auto kSeparator = std::filesystem::path::preferred_separator;

// Files compared with the reference in each batch of a group too large for one.
constexpr std::size_t kOthersPerBatch = TByteComparison::kBatch - 1;

constexpr std::size_t kNoGroup = SIZE_MAX;

struct TCandidate {
    std::size_t File = 0;
    // As listed, then as first opened.
    platform::TFileState State;
    bool Opened = false;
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
        // A batch's worth of files of one length are compared at once, first block first: most
        // part there, as after a first-block hash, and those equal read on from where they are,
        // with no hash and no second opening.
        auto few = groups;
        std::erase_if(few, [](const auto& group) { return group.size() > kCompareWithoutHash; });
        SortByFirstMember(few);
        PlanComparisons(few);
        auto confirmed = ConfirmAll(few, kFirstBlock);
        for (const auto& group : few) {
            for (const auto index : group) {
                FCandidates[index].Group = kNoGroup;
            }
        }
        std::erase_if(groups,
                      [](const auto& group) { return group.size() <= kCompareWithoutHash; });
        PlanReading(groups, [](std::int64_t length) {
            return std::min<std::int64_t>(length, kFirstBlock);
        });
        const auto runs = FolderRuns(groups);
        ParallelFor<THashBuffers>(runs.size(), FFinder.FReaders,
                                  [&](std::size_t index, THashBuffers& buffers) {
                                      HashFirstBlocks(runs[index], buffers);
                                  });
        groups =
            GroupBy([](const TCandidate& c) { return std::make_tuple(c.State.Length, c.Hash); });
        auto large = groups;
        // A file no longer than the first block was hashed whole; a batch's worth of files are
        // compared at once, without a hash first.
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
        SortByFirstMember(groups);
        PlanComparisons(groups);
        auto alike = ConfirmAll(groups, TByteComparison::kChunk);
        confirmed.insert(confirmed.end(), std::make_move_iterator(alike.begin()),
                         std::make_move_iterator(alike.end()));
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
        // What the choice needs of each file, side by side, so sorting does not reach into the
        // listing at random.
        struct TEntry {
            std::int64_t Length = 0;
            std::uint64_t Device = 0;
            std::uint64_t Object = 0;
            std::size_t File = 0;
            auto operator<=>(const TEntry&) const = default;
            bool SameFile(const TEntry& other) const {
                return Device == other.Device && Object == other.Object;
            }
        };
        std::vector<TEntry> entries;
        entries.reserve(FFiles.size());
        for (std::size_t index = 0; index < FFiles.size(); ++index) {
            const auto& file = FFiles[index];
            entries.push_back({file.Length, file.Identity.Device, file.Identity.Object, index});
        }
        std::sort(entries.begin(), entries.end());
        std::size_t kept = 0;
        for (std::size_t at = 0; at < entries.size(); ++at) {
            if (kept > 0 && entries[kept - 1].SameFile(entries[at])) {
                ++report.HardLinks;
                continue;
            }
            entries[kept++] = entries[at];
        }
        entries.resize(kept);
        const auto shared = [&](std::size_t at) {
            const auto length = entries[at].Length;
            return (at > 0 && entries[at - 1].Length == length) ||
                   (at + 1 < entries.size() && entries[at + 1].Length == length);
        };
        std::size_t count = 0;
        for (std::size_t at = 0; at < entries.size(); ++at) {
            count += shared(at) ? 1 : 0;
        }
        FCandidates.reserve(count);
        for (std::size_t at = 0; at < entries.size(); ++at) {
            if (shared(at)) {
                const auto& entry = entries[at];
                TCandidate candidate;
                candidate.File = entry.File;
                candidate.State = {{entry.Device, entry.Object}, entry.Length, 0};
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

    static std::vector<std::size_t> AllMembers(const TGroups& groups) {
        std::vector<std::size_t> members;
        for (const auto& group : groups) {
            members.insert(members.end(), group.begin(), group.end());
        }
        return members;
    }

    // All members of the groups, for handing out one at a time, in the order of their file
    // numbers: on most file systems close to where they lie on the disk, which a disk that seeks
    // reads faster.
    std::vector<std::size_t> Members(const TGroups& groups) const {
        auto members = AllMembers(groups);
        std::sort(members.begin(), members.end(),
                  [this](std::size_t a, std::size_t b) { return IdentityOf(a) < IdentityOf(b); });
        return members;
    }

    // The members of the groups in runs of files of one folder, each read with the folder open
    // once: a path looked up again for every file costs more than reading its first block. Within
    // a run, and from run to run by their first files, in the order of file numbers, as Members.
    std::vector<TGroup> FolderRuns(const TGroups& groups) const {
        auto members = AllMembers(groups);
        // In the order listed, where the files of a folder come together.
        std::sort(members.begin(), members.end(), [this](std::size_t a, std::size_t b) {
            return FCandidates[a].File < FCandidates[b].File;
        });
        std::vector<TGroup> runs;
        TNativeStringView folder;
        for (const auto index : members) {
            const auto own = FolderOf(FFiles[FCandidates[index].File].Path);
            if (runs.empty() || own != folder || runs.back().size() >= kFilesPerRun) {
                runs.emplace_back();
                folder = own;
            }
            runs.back().push_back(index);
        }
        const auto byIdentity = [this](std::size_t a, std::size_t b) {
            return IdentityOf(a) < IdentityOf(b);
        };
        for (auto& run : runs) {
            std::sort(run.begin(), run.end(), byIdentity);
        }
        std::sort(runs.begin(), runs.end(), [&](const TGroup& a, const TGroup& b) {
            return byIdentity(a.front(), b.front());
        });
        return runs;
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

    // Every member once, and in a group of more than one batch the reference once more for
    // each batch after the first.
    void PlanComparisons(const TGroups& groups) {
        std::int64_t files = 0;
        std::int64_t bytes = 0;
        for (const auto& group : groups) {
            auto reads = static_cast<std::int64_t>(group.size());
            if (group.size() > TByteComparison::kBatch) {
                const auto others = group.size() - 1;
                const auto batches = (others + kOthersPerBatch - 1) / kOthersPerBatch;
                reads = static_cast<std::int64_t>(others + batches);
            }
            files += reads;
            bytes += reads * LengthOf(group);
        }
        FFinder.FFilesToRead.fetch_add(files, std::memory_order_relaxed);
        FFinder.FBytesToRead.fetch_add(bytes, std::memory_order_relaxed);
    }

    // A run of files of one folder; when the folder cannot be opened, each is opened by its path,
    // which tells why.
    void HashFirstBlocks(const TGroup& run, THashBuffers& buffers) {
        if (FContext.Stopped()) {
            return;
        }
        const auto& firstPath = FFiles[FCandidates[run.front()].File].Path;
        std::error_code error;
        const auto folder = platform::TOpenFolder::OpenPath(
            std::filesystem::path(TNativeString(FolderOf(firstPath)) + kSeparator), error);
        for (const auto index : run) {
            HashFirstBlock(FCandidates[index], folder, buffers);
        }
    }

    void HashFirstBlock(TCandidate& candidate, const platform::TOpenFolder& folder,
                        THashBuffers& buffers) {
        if (FContext.Stopped()) {
            return;
        }
        platform::TFileContent file;
        candidate.Outcome = OpenChecked(FContext, FFiles[candidate.File].Path, candidate.State,
                                        false, file, &folder);
        if (!candidate.Alive()) {
            return;
        }
        candidate.State = file.State();
        candidate.Opened = true;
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
        // As long as it was listed: a file that grew since differs from its state when compared.
        const auto length = candidate.State.Length;
        for (std::int64_t total = 0; total < length;) {
            if (FContext.Stopped()) {
                return;
            }
            const auto wanted = std::min<std::int64_t>(kHashChunk, length - total);
            const auto got = ReadFull(file, buffers.Bytes.get(), static_cast<std::size_t>(wanted));
            if (got < 0) {
                candidate.Outcome = TReadOutcome::Unreadable;
                return;
            }
            FContext.CountBytes(got);
            if (got != wanted) {
                candidate.Outcome = TReadOutcome::Changed;
                return;
            }
            buffers.Hasher.Add(buffers.Bytes.get(), static_cast<std::size_t>(got));
            total += got;
        }
        FContext.CountFile();
        candidate.Hash = buffers.Hasher.Result();
    }

    // Each group's truly equal files; `firstChunk` bytes are read first (see Confirm).
    std::vector<TGroups> ConfirmAll(const TGroups& groups, std::size_t firstChunk) {
        std::vector<TGroups> confirmed(groups.size());
        ParallelFor<TByteComparison>(
            groups.size(), FFinder.FReaders, [&](std::size_t index, TByteComparison& comparison) {
                confirmed[index] = Confirm(groups[index], comparison, firstChunk);
            });
        return confirmed;
    }

    // Groups in the order of their first members' file numbers, as Members orders files. Their
    // members are in that order already: candidates are taken in it, and grouping keeps it.
    void SortByFirstMember(TGroups& groups) const {
        std::sort(groups.begin(), groups.end(), [this](const TGroup& a, const TGroup& b) {
            return IdentityOf(a.front()) < IdentityOf(b.front());
        });
    }

    std::tuple<std::uint64_t, std::uint64_t> IdentityOf(std::size_t index) const {
        const auto& identity = FCandidates[index].State.Identity;
        return {identity.Device, identity.Object};
    }

    // The groups of truly equal files among candidates of one length or hash. The first
    // `firstChunk` bytes of each are read first, less than later when most may part there. A
    // batch's worth are compared at once. More are compared with the first file left, a batch at a
    // time; those that differ from it (a hash collision) go round again.
    TGroups Confirm(TGroup left, TByteComparison& comparison, std::size_t firstChunk) {
        TGroups found;
        std::vector<TComparedFile> batch;
        std::vector<TCompareVerdict> verdicts(TByteComparison::kBatch);
        while (left.size() > TByteComparison::kBatch && !FContext.Stopped()) {
            auto& reference = FCandidates[left.front()];
            TGroup equal{left.front()};
            TGroup again;
            for (std::size_t start = 1; start < left.size(); start += kOthersPerBatch) {
                const auto end = std::min(left.size(), start + kOthersPerBatch);
                const TGroup others(left.begin() + static_cast<std::ptrdiff_t>(start),
                                    left.begin() + static_cast<std::ptrdiff_t>(end));
                if (!reference.Alive()) {
                    again.insert(again.end(), others.begin(), others.end());
                    continue;
                }
                TGroup members{left.front()};
                members.insert(members.end(), others.begin(), others.end());
                Compare(members, comparison, firstChunk, batch, verdicts);
                if (!reference.Alive()) {
                    // What matched it so far matched a file that has since changed.
                    again.insert(again.end(), equal.begin() + 1, equal.end());
                    equal.resize(1);
                }
                for (std::size_t at = 1; at < members.size(); ++at) {
                    if (!FCandidates[members[at]].Alive()) {
                        continue;
                    }
                    const bool same = reference.Alive() && verdicts[at].Class == 0;
                    (same ? equal : again).push_back(members[at]);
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
        if (left.size() >= 2 && !FContext.Stopped()) {
            Compare(left, comparison, firstChunk, batch, verdicts);
            // Each class by the first member that stands for it, in the order of the batch.
            std::vector<TGroup> classes(left.size());
            for (std::size_t at = 0; at < left.size(); ++at) {
                if (FCandidates[left[at]].Alive()) {
                    classes[verdicts[at].Class].push_back(left[at]);
                }
            }
            for (auto& members : classes) {
                if (members.size() >= 2) {
                    found.push_back(std::move(members));
                }
            }
        }
        return found;
    }

    // Compares a batch byte for byte; a member that changed or could not be read is marked so.
    void Compare(const TGroup& members, TByteComparison& comparison, std::size_t firstChunk,
                 std::vector<TComparedFile>& batch, std::vector<TCompareVerdict>& verdicts) {
        batch.clear();
        for (const auto index : members) {
            const auto& candidate = FCandidates[index];
            batch.push_back(
                TComparedFile{&FFiles[candidate.File].Path, candidate.State, candidate.Opened});
        }
        comparison.Compare(FContext, batch, std::span(verdicts).first(batch.size()), firstChunk);
        if (FContext.Stopped()) {
            return;
        }
        for (std::size_t at = 0; at < members.size(); ++at) {
            auto& candidate = FCandidates[members[at]];
            candidate.Outcome = verdicts[at].Outcome;
            if (candidate.Alive() && !candidate.Opened) {
                candidate.State = verdicts[at].State;
                candidate.Opened = true;
            }
        }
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
