#include "scan/Scanner.h"

#include "platform/FileSystemRedirection.h"
#include "platform/FolderWalker.h"
#include "platform/PathForms.h"
#include "platform/RealPath.h"
#include "scan/SubtreeTypes.h"
#include "scan/ntfs/MftScan.h"

#include <system_error>
#include <unordered_set>
#include <vector>

namespace korvane {

// Builds the table while the walk goes: each folder on the walk's stack gets a node when it is
// entered and keeps it only if something was counted in it or below it. Totals add up bottom-up as
// folders are left, so a file costs one addition, not one per folder above it; so do the file
// types.
class TScanner::TTableBuilder final : public platform::IFolderWalkSink {
public:
    explicit TTableBuilder(TScanner& scanner)
        : FScanner(scanner), FTable(scanner.FFolderList),
          FTypes(scanner.FFileTypes, scanner.FKeptFolderFiles) {}

    // The folders from the top of the file system down to the root, the root last.
    void EnterRoot(const TNativeString& rootKey) {
        for (const auto name : platform::path_forms::NativeKeyNames(rootKey)) {
            Push(name);
        }
        FTypes.MarkRoot();
    }

    // Closes the folders still open: after a finished walk, the root and those above it.
    void LeaveAll() {
        while (!FFrames.empty()) {
            Pop();
        }
    }

    void FilesListed(std::int64_t countedBytes, std::int64_t filesSeen) override {
        FFrames.back().Total += countedBytes;
        FScanner.FFiles.fetch_add(filesSeen, std::memory_order_relaxed);
        FScanner.FBytes.fetch_add(countedBytes, std::memory_order_relaxed);
    }

    void LinkedFileListed(const platform::TLinkedFile& file) override {
        if (FLinkedSeen.insert(file.Identity).second) {
            FFrames.back().Total += file.Bytes;
            FTypes.Add(FileTypeOf(file.Name), file.Bytes, 1);
            FScanner.FBytes.fetch_add(file.Bytes, std::memory_order_relaxed);
        }
    }

    void FolderEntered(TNativeStringView name) override {
        Push(name);
        FScanner.FFolders.fetch_add(1, std::memory_order_relaxed);
    }

    void FileTypeListed(TNativeStringView extension, std::int64_t countedBytes,
                        std::int64_t files) override {
        FTypes.Add(extension, countedBytes, files);
    }

    void FolderLeft() override { Pop(); }

private:
    struct TFrame {
        TFolderSizeTable::TNode Node;
        std::int64_t Total;
    };

    void Push(TNativeStringView name) {
        const auto parent = FFrames.empty() ? TFolderSizeTable::kNoNode : FFrames.back().Node;
        FFrames.push_back(TFrame{FTable.Add(parent, name), 0});
        FTypes.Enter();
    }

    void Pop() {
        const TFrame frame = FFrames.back();
        FFrames.pop_back();
        if (frame.Total == 0) {
            // Nothing below it was kept either, so its node is the newest one.
            FTable.RemoveLast();
            FTypes.Leave(TFolderSizeTable::kNoNode);
            return;
        }
        FTable.SetValue(frame.Node, frame.Total);
        FTypes.Leave(frame.Node);
        if (!FFrames.empty()) {
            FFrames.back().Total += frame.Total;
        }
    }

    struct TIdentityHash {
        std::size_t operator()(const platform::TItemIdentity& identity) const {
            return std::hash<std::uint64_t>()(identity.Object * 0x9E3779B97F4A7C15ULL ^
                                              identity.Device);
        }
    };

    TScanner& FScanner;
    TFolderSizeTable& FTable;
    TSubtreeTypes FTypes;
    std::vector<TFrame> FFrames;
    std::unordered_set<platform::TItemIdentity, TIdentityHash> FLinkedSeen;
};

TScanner::TScanner() = default;

TScanner::~TScanner() {
    Stop();
    Wait();
}

void TScanner::Scan(const std::filesystem::path& aPath, std::int64_t aFileSizeLimit,
                    platform::TSizeMeasure aMeasure) {
    if (FStarted) {
        return;
    }
    FStarted = true;
    FFileSizeLimit = aFileSizeLimit;
    FMeasure = aMeasure;
    FStopped.store(false, std::memory_order_relaxed);
    FWorker = std::thread([this, root = aPath] { Run(root); });
}

void TScanner::Stop() {
    FStopped.store(true, std::memory_order_relaxed);
}

void TScanner::Wait() {
    if (FWorker.joinable()) {
        FWorker.join();
    }
}

std::optional<TFileTypeTotals> TScanner::FileTypes(TNativeStringView key) const {
    const auto node = FFolderList.NodeOf(key);
    if (node != TFolderSizeTable::kNoNode) {
        return FFileTypes.Find(node);
    }
    // A root that counted nothing has no node, and no types.
    if (!FRootNotEntered.load(std::memory_order_relaxed) &&
        key == platform::path_forms::NativeFolderKey(FRootPath)) {
        return TFileTypeTotals{};
    }
    return std::nullopt;
}

TScanProgress TScanner::Progress() const {
    return TScanProgress{FFolders.load(std::memory_order_relaxed),
                         FFiles.load(std::memory_order_relaxed),
                         FBytes.load(std::memory_order_relaxed)};
}

bool TScanner::ReadVolumeTable(const std::filesystem::path& absolute,
                               const TNativeString& rootKey) {
    const auto show = [this](const ntfs::TMftScanCounts& counts) {
        FFolders.store(counts.Folders, std::memory_order_relaxed);
        FFiles.store(counts.Files, std::memory_order_relaxed);
        FBytes.store(counts.Bytes, std::memory_order_relaxed);
    };
    if (!FAllowVolumeTable) {
        return false;
    }
    if (!ntfs::ScanFolderByVolumeTable(absolute, rootKey, {FFileSizeLimit, FMeasure}, FStopped,
                                       FFolderList, {FFileTypes, FKeptFolderFiles}, show)) {
        // The walk counts from nothing.
        show({});
        return false;
    }
    FMethod = TScanMethod::VolumeTable;
    FFolderList.Seal();
    FFileTypes.Seal();
    return true;
}

void TScanner::Run(const std::filesystem::path& root) {
    try {
        platform::TRedirectionGuard redirectionOff;
        FFolderList.Clear();
        FFileTypes.Clear();
        std::error_code error;
        // Keys and the walk both use the real path, so that every key names its folder without
        // a link or a dot component on the way, as the deletion requires.
        const auto absolute = platform::RealPath(root, error);
        FRootPath = absolute;
        platform::TWalkResult result = platform::TWalkResult::RootNotEntered;
        TTableBuilder builder(*this);
        if (!error && !root.empty()) {
            const auto rootKey = platform::path_forms::NativeFolderKey(absolute);
            if (ReadVolumeTable(absolute, rootKey)) {
                FScanDone.store(true, std::memory_order_release);
                return;
            }
            builder.EnterRoot(rootKey);
            result = platform::WalkFolderTree(absolute, {FFileSizeLimit, FMeasure}, FStopped,
                                              builder, platform::TWalkDetail::Types);
        }
        if (result == platform::TWalkResult::Stopped || Stopped()) {
            return;
        }
        if (result == platform::TWalkResult::RootNotEntered) {
            FFolderList.Clear();
            FFileTypes.Clear();
            FRootNotEntered.store(true, std::memory_order_relaxed);
        } else {
            builder.LeaveAll();
        }
        FFolderList.Seal();
        FFileTypes.Seal();
        FScanDone.store(true, std::memory_order_release);
    } catch (...) {
        FFailed.store(true, std::memory_order_release);
    }
}

} // namespace korvane
