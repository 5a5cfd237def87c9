#include "platform/FolderWalker.h"

#include "platform/DiskKind.h"
#include "platform/FileSizeJob.h"
#include "platform/FileSystemRedirection.h"
#include "platform/FolderReader.h"
#include "platform/FolderStack.h"
#include "platform/FolderTypeSums.h"
#include "platform/OpenFolderStatus.h"
#include "platform/ParallelWalk.h"
#include "platform/WalkCrew.h"
#include "platform/WalkPart.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace korvane::platform {

namespace {

// Cold metadata comes off the storage one read at a time per thread; solid and networked storage
// answers many reads at once about as fast as one. Measured with bench/scan-bench.sh.
constexpr std::size_t kWalkersOnSolidStorage = 8;
// Records are handed over in chunks of about this size, or sooner when the replay waits.
constexpr std::size_t kChunkBytes = 16 * 1024;
// A folder may hold millions of files: their names are kept a batch at a time, and a stop is
// seen between slices of a batch.
constexpr std::size_t kSizeBatchFiles = 8192;
// Fewer files are read by their walker alone: waking a thread for them costs about as much.
constexpr std::size_t kShareFiles = 512;

// Where a walker's events go: straight to the sink, or into the record of the part it walks.
class TWalkOutput {
public:
    virtual ~TWalkOutput() = default;
    virtual void Entered(TNativeStringView name) = 0;
    virtual void Linked(const TLinkedFile& file) = 0;
    virtual void Files(std::int64_t countedBytes, std::int64_t filesSeen) = 0;
    virtual void Type(TNativeStringView extension, std::int64_t countedBytes,
                      std::int64_t files) = 0;
    virtual void Left() = 0;
    virtual void Read(const TEntryStatus& status, bool listingFailed) = 0;
    virtual void Entry(TNativeStringView name, const TEntryStatus& status) = 0;
    virtual void Skipped(TNativeStringView name, const TEntryStatus& status,
                         std::error_code why) = 0;
    // The events of the part belong here; false when the walk was stopped meanwhile.
    virtual bool Handed(TWalkPart& part) = 0;
    // A folder was listed: records may go over, and a walker far ahead may wait here.
    virtual void FolderListed() {}
};

struct TWalkSettings {
    TFileCounting Counting;
    TWalkDetail Detail;
    const std::atomic<bool>& Stop;
    TWalkCrew* Crew;
    // Each walker's share of the bound on open folders.
    std::size_t MaxOpen;
};

// One walker: depth-first below a base folder, either the root, whose files it lists first, or
// the folder of a part, whose given subfolders it walks one after the other. Each folder is
// opened from its parent; where the bound on open folders closed an ancestor, it is opened
// again as its child's parent, and must still be the folder it was. When other walkers wait for
// work it hands over the rest of the shallowest folder it is in.
class TTreeWalk {
public:
    TTreeWalk(const TWalkSettings& settings, TWalkOutput& out)
        : FSettings(settings), FOut(out),
          FSizes(settings.Counting, settings.Detail, settings.Stop) {}
    TTreeWalk(const TTreeWalk&) = delete;
    TTreeWalk& operator=(const TTreeWalk&) = delete;

    TWalkResult WalkRoot(TOpenFolder root);
    TWalkResult WalkPart(TWalkPart& part);

private:
    struct TFrame {
        TOpenFolder Folder;
        TItemIdentity Identity;
        // This folder's name in FNames, inside its parent's range of subfolder names.
        std::size_t Name;
        // This folder's own range of subfolder names, and the next one to enter.
        std::size_t ChildrenBegin;
        std::size_t ChildrenEnd;
        std::size_t NextChild;
        // The names from ChildrenEnd to HandedEnd went to this part, with the folder.
        TWalkPart* Handed = nullptr;
        std::size_t HandedEnd = 0;
    };

    bool StopRequested() const {
        return FSettings.Stop.load(std::memory_order_relaxed) ||
               (FSettings.Crew != nullptr && FSettings.Crew->Quitting());
    }
    static bool Exhausted(const TFrame& frame) { return frame.NextChild == frame.ChildrenEnd; }
    TWalkResult Run();
    void Push(TOpenFolder folder, std::size_t name);
    bool ListTop();
    bool ReportEntries(std::int64_t& countedBytes, std::int64_t& filesSeen);
    void ReportSkipped(const TOpenFolder& parent, TNativeStringView name, std::error_code why);
    // Reads the sizes of the files listed so far, with idle threads when there are many; the
    // files with other names go out at once.
    bool ReadSizes(std::int64_t& countedBytes, std::int64_t& filesSeen);
    void Leave();
    bool Reopen(std::size_t index);
    void KeepUnderBound();
    void HandOut();
    bool TakeBack(TFrame& frame, TWalkPart& part);

    const TWalkSettings& FSettings;
    TWalkOutput& FOut;
    TFolderReader FReader;
    TFileSizeJob FSizes;
    // Walking with types: the counted files of the folder being listed, by type.
    TFolderTypeSums FTypes;
    std::vector<TFrame> FFrames;
    // Subfolder names of every folder on the stack, innermost last.
    TNameList FNames;
    // Walking with entries: the other entries of the folder being listed.
    TNameList FEntryNames;
    std::size_t FOpenCount = 0;
    // Every frame in [1, FCloseCursor) is closed; the base is never closed for the bound.
    std::size_t FCloseCursor = 1;
    // Every frame below FHandCursor is exhausted or closed; a closed one opens again only as the
    // top of the stack.
    std::size_t FHandCursor = 0;
};

TWalkResult TTreeWalk::WalkRoot(TOpenFolder root) {
    Push(std::move(root), 0);
    if (StopRequested()) {
        return TWalkResult::Stopped;
    }
    if (!ListTop()) {
        return TWalkResult::Stopped;
    }
    return Run();
}

TWalkResult TTreeWalk::WalkPart(TWalkPart& part) {
    FNames = std::move(part.Names);
    Push(std::move(part.Folder), 0);
    FFrames.back().ChildrenBegin = 0;
    FFrames.back().NextChild = 0;
    return Run();
}

TWalkResult TTreeWalk::Run() {
    for (;;) {
        if (StopRequested()) {
            return TWalkResult::Stopped;
        }
        TFrame& top = FFrames.back();
        if (Exhausted(top)) {
            if (top.Handed != nullptr) {
                TWalkPart& part = *std::exchange(top.Handed, nullptr);
                if (!TakeBack(top, part) && !FOut.Handed(part)) {
                    return TWalkResult::Stopped;
                }
                continue;
            }
            if (FFrames.size() == 1) {
                return TWalkResult::Finished;
            }
            Leave();
            continue;
        }
        const std::size_t nameOffset = top.NextChild;
        const TNativeStringView name(FNames.data() + nameOffset);
        top.NextChild += name.size() + 1;
        if (!top.Folder.IsOpen()) {
            // It could not be opened again as itself: what is left of it is not listed.
            top.NextChild = top.ChildrenEnd;
            continue;
        }
        std::error_code error;
        TOpenFolder folder = top.Folder.OpenSubfolder(name, error);
        if (error) {
            if (FSettings.Detail == TWalkDetail::Entries) {
                ReportSkipped(top.Folder, name, error);
            }
            continue;
        }
        FOut.Entered(name);
        Push(std::move(folder), nameOffset);
        if (StopRequested() || !ListTop()) {
            return TWalkResult::Stopped;
        }
        HandOut();
        FOut.FolderListed();
    }
}

void TTreeWalk::Push(TOpenFolder folder, std::size_t name) {
    const std::size_t end = FNames.size();
    const auto identity = folder.Identity();
    FFrames.push_back(TFrame{std::move(folder), identity, name, end, end, end});
    ++FOpenCount;
    KeepUnderBound();
}

bool TTreeWalk::ListTop() {
    const TOpenFolder& folder = FFrames.back().Folder;
    const bool entries = FSettings.Detail == TWalkDetail::Entries;
    const bool types = FSettings.Detail == TWalkDetail::Types;
    std::int64_t countedBytes = 0;
    std::int64_t filesSeen = 0;
    FSizes.Start(folder);
    FEntryNames.clear();
    FTypes.Clear();
    // An error part way through keeps what was listed up to there.
    FReader.Start(folder);
    TFolderEntry entry;
    while (FReader.Next(entry)) {
        if (entry.Kind == TEntryKind::Folder) {
            FNames.insert(FNames.end(), entry.Name.begin(), entry.Name.end());
            FNames.push_back(TNativeChar{});
        } else if (entries) {
            FEntryNames.insert(FEntryNames.end(), entry.Name.begin(), entry.Name.end());
            FEntryNames.push_back(TNativeChar{});
        } else if (entry.Kind == TEntryKind::File && entry.Size >= 0 &&
                   FSettings.Counting.Measure == TSizeMeasure::Length) {
            ++filesSeen;
            if (entry.Size > FSettings.Counting.Limit) {
                countedBytes += entry.Size;
                if (types) {
                    FTypes.Add(entry.Name, entry.Size);
                }
            }
        } else if (entry.Kind == TEntryKind::File) {
            FSizes.Add(entry.Name);
            if (FSizes.Size() == kSizeBatchFiles && !ReadSizes(countedBytes, filesSeen)) {
                return false;
            }
        }
    }
    if ((entries && !ReportEntries(countedBytes, filesSeen)) ||
        !ReadSizes(countedBytes, filesSeen)) {
        return false;
    }
    FFrames.back().ChildrenEnd = FNames.size();
    FTypes.ForEach([this](TNativeStringView extension, std::int64_t bytes, std::int64_t files) {
        FOut.Type(extension, bytes, files);
    });
    FOut.Files(countedBytes, filesSeen);
    return true;
}

// The folder's own status goes first, and it tells whether the listing failed: the entries wait
// until the listing is over.
bool TTreeWalk::ReportEntries(std::int64_t& countedBytes, std::int64_t& filesSeen) {
    const TOpenFolder& folder = FFrames.back().Folder;
    FOut.Read(OpenFolderStatusOrIdentity(folder), static_cast<bool>(FReader.Error()));
    for (std::size_t at = 0; at < FEntryNames.size();) {
        const TNativeStringView name(FEntryNames.data() + at);
        at += name.size() + 1;
        FSizes.Add(name);
        if (FSizes.Size() == kSizeBatchFiles && !ReadSizes(countedBytes, filesSeen)) {
            return false;
        }
    }
    return true;
}

void TTreeWalk::ReportSkipped(const TOpenFolder& parent, TNativeStringView name,
                              std::error_code why) {
    TEntryStatus status;
    if (!parent.ReadStatus(name, status)) {
        FOut.Skipped(name, status, why);
    }
}

bool TTreeWalk::ReadSizes(std::int64_t& countedBytes, std::int64_t& filesSeen) {
    // Shared until every thread that took a slice is done with it, whatever happens here.
    struct TShare {
        TWalkCrew* Crew;
        TFileSizeJob& Job;
        ~TShare() {
            if (Crew != nullptr) {
                Crew->Unshare(Job);
            }
        }
    };
    {
        TWalkCrew* crew = FSettings.Crew;
        const bool shared = crew != nullptr && FSizes.Size() >= kShareFiles && crew->HasIdle();
        const TShare share{shared ? crew : nullptr, FSizes};
        if (shared) {
            crew->Share(FSizes);
        }
        while (FSizes.ReadSlice()) {
        }
    }
    countedBytes += FSizes.CountedBytes();
    filesSeen += FSizes.FilesSeen();
    if (FSettings.Detail == TWalkDetail::Types) {
        for (std::size_t i = 0; i < FSizes.Size(); ++i) {
            if (const std::int64_t size = FSizes.CountedSize(i); size >= 0) {
                FTypes.Add(FSizes.Name(i), size);
            }
        }
    }
    if (FSettings.Detail == TWalkDetail::Entries) {
        for (std::size_t i = 0; i < FSizes.Size(); ++i) {
            // One that turned into a folder since the listing is neither reported nor walked.
            if (const TEntryStatus* status = FSizes.Status(i);
                status != nullptr && status->Kind != TEntryKind::Folder) {
                FOut.Entry(FSizes.Name(i), *status);
            }
        }
    }
    for (const TLinkedFile& file : FSizes.LinkedFiles()) {
        FOut.Linked(file);
    }
    FSizes.Start(FFrames.back().Folder);
    return !StopRequested();
}

void TTreeWalk::Leave() {
    const std::size_t parent = FFrames.size() - 2;
    TFrame& frame = FFrames[parent];
    // The base is needed again only for subfolders of its own; any other folder also leads on up.
    if (!frame.Folder.IsOpen() && (parent > 0 || !Exhausted(frame))) {
        Reopen(parent);
    }
    if (FFrames.back().Folder.IsOpen()) {
        --FOpenCount;
    }
    FNames.resize(FFrames.back().ChildrenBegin);
    FFrames.pop_back();
    FCloseCursor = std::min(FCloseCursor, std::max<std::size_t>(1, parent));
    FHandCursor = std::min(FHandCursor, parent);
    FOut.Left();
}

// Opens the parent of the top frame again: through ".." from the top, else down by name from the
// nearest open ancestor; either way it must still be the folder it was.
bool TTreeWalk::Reopen(std::size_t index) {
    TFrame& frame = FFrames[index];
    const TFrame& child = FFrames[index + 1];
    std::error_code error;
    if (child.Folder.IsOpen()) {
        TOpenFolder parent = child.Folder.OpenParent(error);
        if (!error && parent.Identity() == frame.Identity) {
            frame.Folder = std::move(parent);
            ++FOpenCount;
            return true;
        }
    }
    std::size_t open = index;
    while (open > 0 && !FFrames[open - 1].Folder.IsOpen()) {
        --open;
    }
    if (open == 0) {
        return false;
    }
    for (std::size_t i = open; i <= index; ++i) {
        TFrame& above = FFrames[i - 1];
        TFrame& below = FFrames[i];
        TOpenFolder folder =
            above.Folder.OpenSubfolder(TNativeStringView(FNames.data() + below.Name), error);
        if (i - 1 >= open) {
            above.Folder = TOpenFolder();
            --FOpenCount;
        }
        if (error || folder.Identity() != below.Identity) {
            return false;
        }
        below.Folder = std::move(folder);
        ++FOpenCount;
    }
    return true;
}

void TTreeWalk::KeepUnderBound() {
    while (FOpenCount > FSettings.MaxOpen) {
        while (FCloseCursor + 1 < FFrames.size() && !FFrames[FCloseCursor].Folder.IsOpen()) {
            ++FCloseCursor;
        }
        if (FCloseCursor + 1 >= FFrames.size()) {
            return;
        }
        FFrames[FCloseCursor].Folder = TOpenFolder();
        --FOpenCount;
        ++FCloseCursor;
    }
}

// Hands the rest of the shallowest open folder with subfolders left to walk, the open folder with
// them: the largest piece there is, so handing is rare.
void TTreeWalk::HandOut() {
    if (FSettings.Crew == nullptr || !FSettings.Crew->WantsWork()) {
        return;
    }
    const std::size_t top = FFrames.size() - 1;
    while (FHandCursor < top &&
           (Exhausted(FFrames[FHandCursor]) || !FFrames[FHandCursor].Folder.IsOpen())) {
        ++FHandCursor;
    }
    if (FHandCursor == top) {
        return;
    }
    TFrame& frame = FFrames[FHandCursor];
    TNameList names(FNames.begin() + static_cast<std::ptrdiff_t>(frame.NextChild),
                    FNames.begin() + static_cast<std::ptrdiff_t>(frame.ChildrenEnd));
    frame.Handed = &FSettings.Crew->Offer(std::move(frame.Folder), std::move(names));
    frame.HandedEnd = frame.ChildrenEnd;
    frame.ChildrenEnd = frame.NextChild;
    --FOpenCount;
}

bool TTreeWalk::TakeBack(TFrame& frame, TWalkPart& part) {
    TOpenFolder folder;
    if (!FSettings.Crew->TakeBack(part, folder)) {
        return false;
    }
    if (!frame.Folder.IsOpen()) {
        frame.Folder = std::move(folder);
        ++FOpenCount;
    }
    frame.ChildrenEnd = frame.HandedEnd;
    return true;
}

// Delivers the records of handed parts in walk order, each where its walker put it.
class TReplay {
public:
    TReplay(TWalkCrew& crew, IFolderWalkSink& sink, const std::atomic<bool>& stop)
        : FCrew(crew), FSink(sink), FStop(stop) {}

    // False when the walk was stopped.
    bool Replay(TWalkPart& first) {
        // The parts being replayed: each handed part interrupts the one it was handed in.
        struct TCursor {
            TWalkPart* Part;
            TRecordChunk Chunk;
            std::size_t At = 0;
        };
        std::vector<TCursor> cursors;
        cursors.push_back(TCursor{&first, {}, 0});
        FCrew.Follow(first, true);
        while (!cursors.empty()) {
            TCursor& cursor = cursors.back();
            if (cursor.At == cursor.Chunk.size()) {
                FCrew.Replayed(ReservedBytes(cursor.Chunk));
                cursor.Chunk = {};
                cursor.At = 0;
                if (!cursor.Part->Take(cursor.Chunk)) {
                    FCrew.Retire(*cursor.Part);
                    cursors.pop_back();
                    if (!cursors.empty()) {
                        FCrew.Follow(*cursors.back().Part, true);
                    }
                }
                continue;
            }
            if (FStop.load(std::memory_order_relaxed)) {
                return false;
            }
            TWalkRecord record;
            cursor.At = static_cast<std::size_t>(
                ReadRecord(cursor.Chunk.data() + cursor.At, record) - cursor.Chunk.data());
            switch (record.Kind) {
            case TWalkRecord::TKind::Entered:
                FSink.FolderEntered(record.Name);
                break;
            case TWalkRecord::TKind::Files:
                FSink.FilesListed(record.CountedBytes, record.FilesSeen);
                break;
            case TWalkRecord::TKind::Linked:
                FSink.LinkedFileListed({record.Identity, record.CountedBytes, record.Name});
                break;
            case TWalkRecord::TKind::Type:
                FSink.FileTypeListed(record.Name, record.CountedBytes, record.FilesSeen);
                break;
            case TWalkRecord::TKind::Left:
                FSink.FolderLeft();
                break;
            case TWalkRecord::TKind::Read:
                FSink.FolderRead(record.Status, record.ListingFailed);
                break;
            case TWalkRecord::TKind::Entry:
                FSink.EntryListed(record.Name, record.Status);
                break;
            case TWalkRecord::TKind::Skipped:
                FSink.SubfolderSkipped(record.Name, record.Status, record.Why);
                break;
            case TWalkRecord::TKind::Handed:
                FCrew.Follow(*cursor.Part, false);
                FCrew.Follow(*record.Part, true);
                cursors.push_back(TCursor{record.Part, {}, 0});
                break;
            }
        }
        return true;
    }

private:
    TWalkCrew& FCrew;
    IFolderWalkSink& FSink;
    const std::atomic<bool>& FStop;
};

// The delivering thread's own walk hands its events straight to the sink.
class TSinkOutput final : public TWalkOutput {
public:
    TSinkOutput(IFolderWalkSink& sink, std::optional<TReplay>& replay)
        : FSink(sink), FReplay(replay) {}

    void Entered(TNativeStringView name) override { FSink.FolderEntered(name); }
    void Linked(const TLinkedFile& file) override { FSink.LinkedFileListed(file); }
    void Files(std::int64_t countedBytes, std::int64_t filesSeen) override {
        FSink.FilesListed(countedBytes, filesSeen);
    }
    void Type(TNativeStringView extension, std::int64_t countedBytes, std::int64_t files) override {
        FSink.FileTypeListed(extension, countedBytes, files);
    }
    void Left() override { FSink.FolderLeft(); }
    void Read(const TEntryStatus& status, bool listingFailed) override {
        FSink.FolderRead(status, listingFailed);
    }
    void Entry(TNativeStringView name, const TEntryStatus& status) override {
        FSink.EntryListed(name, status);
    }
    void Skipped(TNativeStringView name, const TEntryStatus& status, std::error_code why) override {
        FSink.SubfolderSkipped(name, status, why);
    }
    bool Handed(TWalkPart& part) override { return FReplay->Replay(part); }

private:
    IFolderWalkSink& FSink;
    std::optional<TReplay>& FReplay;
};

// A crew thread's walk records its events in the part.
class TPartOutput final : public TWalkOutput {
public:
    TPartOutput(TWalkPart& part, TWalkCrew& crew) : FPart(part), FCrew(crew) {}

    void Entered(TNativeStringView name) override {
        TWalkRecord record = Record(TWalkRecord::TKind::Entered);
        record.Name = name;
        AppendRecord(FChunk, record);
    }
    void Linked(const TLinkedFile& file) override {
        TWalkRecord record = Record(TWalkRecord::TKind::Linked);
        record.CountedBytes = file.Bytes;
        record.Identity = file.Identity;
        record.Name = file.Name;
        AppendRecord(FChunk, record);
    }
    void Type(TNativeStringView extension, std::int64_t countedBytes, std::int64_t files) override {
        TWalkRecord record = Record(TWalkRecord::TKind::Type);
        record.Name = extension;
        record.CountedBytes = countedBytes;
        record.FilesSeen = files;
        AppendRecord(FChunk, record);
    }
    void Files(std::int64_t countedBytes, std::int64_t filesSeen) override {
        TWalkRecord record = Record(TWalkRecord::TKind::Files);
        record.CountedBytes = countedBytes;
        record.FilesSeen = filesSeen;
        AppendRecord(FChunk, record);
    }
    void Left() override {
        AppendRecord(FChunk, Record(TWalkRecord::TKind::Left));
        if (FPart.ReplayWaits()) {
            Publish();
        }
    }
    void Read(const TEntryStatus& status, bool listingFailed) override {
        TWalkRecord record = Record(TWalkRecord::TKind::Read);
        record.Status = status;
        record.ListingFailed = listingFailed;
        AppendRecord(FChunk, record);
    }
    void Entry(TNativeStringView name, const TEntryStatus& status) override {
        TWalkRecord record = Record(TWalkRecord::TKind::Entry);
        record.Name = name;
        record.Status = status;
        AppendRecord(FChunk, record);
        // A folder of many files goes over in pieces, within the bound on what is ahead.
        if (UsedBytes(FChunk) >= kChunkBytes) {
            MayPause();
        }
    }
    void Skipped(TNativeStringView name, const TEntryStatus& status, std::error_code why) override {
        TWalkRecord record = Record(TWalkRecord::TKind::Skipped);
        record.Name = name;
        record.Status = status;
        record.Why = why;
        AppendRecord(FChunk, record);
    }
    bool Handed(TWalkPart& part) override {
        TWalkRecord record = Record(TWalkRecord::TKind::Handed);
        record.Part = &part;
        AppendRecord(FChunk, record);
        return true;
    }
    void FolderListed() override { MayPause(); }
    void Finish(std::exception_ptr error) {
        if (!FChunk.empty()) {
            FCrew.AddRecorded(ReservedBytes(FChunk));
        }
        FPart.Finish(FChunk, error);
    }

private:
    static TWalkRecord Record(TWalkRecord::TKind kind) {
        TWalkRecord record;
        record.Kind = kind;
        return record;
    }
    // Hands the record over when it is large or awaited, and waits while the walkers are too far
    // ahead of the delivery.
    void MayPause() {
        if (UsedBytes(FChunk) >= kChunkBytes || FPart.ReplayWaits()) {
            Publish();
        }
        if (!FCrew.HasRoom() && !FPart.Current()) {
            Publish();
            FCrew.WaitForRoom(FPart);
        }
    }
    void Publish() {
        if (FChunk.empty()) {
            return;
        }
        FCrew.AddRecorded(ReservedBytes(FChunk));
        FPart.Publish(FChunk);
    }

    TWalkPart& FPart;
    TWalkCrew& FCrew;
    TRecordChunk FChunk;
};

std::size_t WalkersFor(const std::filesystem::path& root) {
    // A spinning disk reads fastest in the order the file system laid the folders out.
    return DiskKindOf(root) == TDiskKind::Spinning ? 1 : kWalkersOnSolidStorage;
}

} // namespace

TWalkResult WalkFolderTreeWith(const std::filesystem::path& root, TFileCounting counting,
                               const std::atomic<bool>& stop, IFolderWalkSink& sink,
                               std::size_t walkers, std::size_t recordBudget, TWalkDetail detail) {
    const TRedirectionGuard redirection;
    std::error_code error;
    TOpenFolder rootFolder = TOpenFolder::OpenPath(root, error);
    if (error) {
        return TWalkResult::RootNotEntered;
    }
    walkers = std::max<std::size_t>(1, walkers);
    TWalkSettings settings{counting, detail, stop, nullptr,
                           std::max<std::size_t>(2, kMaxOpenFolders / walkers)};
    std::optional<TWalkCrew> crew;
    if (walkers > 1) {
        crew.emplace(walkers - 1, recordBudget, [&settings](TWalkPart& part) {
            TPartOutput out(part, *settings.Crew);
            std::exception_ptr failure;
            try {
                TTreeWalk(settings, out).WalkPart(part);
            } catch (...) {
                failure = std::current_exception();
            }
            out.Finish(failure);
        });
        settings.Crew = &*crew;
    }
    std::optional<TReplay> replay;
    if (crew) {
        replay.emplace(*crew, sink, stop);
    }
    TSinkOutput out(sink, replay);
    return TTreeWalk(settings, out).WalkRoot(std::move(rootFolder));
}

TWalkResult WalkFolderTree(const std::filesystem::path& root, TFileCounting counting,
                           const std::atomic<bool>& stop, IFolderWalkSink& sink,
                           TWalkDetail detail) {
    return WalkFolderTreeWith(root, counting, stop, sink, WalkersFor(root), kWalkRecordBudget,
                              detail);
}

} // namespace korvane::platform
