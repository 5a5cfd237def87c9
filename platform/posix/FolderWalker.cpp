#include "platform/FolderWalker.h"

#include "platform/FolderReader.h"
#include "platform/FolderStack.h"
#include "platform/PathForms.h"
#include "platform/posix/FileStatPool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korvane::platform {

namespace {

// Batches of file sizes queued beyond this are measured by the walker itself.
constexpr std::size_t kMaxQueuedBatches = 32;

// A second thread pays only where a second processor is there to run it.
bool CanUseTwoProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) >= 2;
}

// What the sink hears, in walk order. With a helper measuring file sizes the walker runs ahead of
// the sizes, so events wait here until the sizes they carry are known.
struct TEvent {
    enum class TKind : std::uint8_t { Files, Entered, Left };
    TKind Kind;
    std::int64_t CountedBytes = 0;
    std::int64_t FilesSeen = 0;
    std::unique_ptr<TFileStatBatch> Batch;
    std::string Name;
};

struct TFrame {
    // Closed to stay under the bound on open folders; its identity recognises the folder when it
    // is opened again.
    TOpenFolder Folder;
    TItemIdentity Identity;
    // This folder's name in FNames, inside its parent's range of subfolder names.
    std::size_t Name;
    // This folder's own range of subfolder names, and the next one to enter.
    std::size_t ChildrenBegin;
    std::size_t ChildrenEnd;
    std::size_t NextChild;
};

class TPosixWalk {
public:
    TPosixWalk(std::int64_t fileSizeLimit, const std::atomic<bool>& stop, IFolderWalkSink& sink)
        : FFileSizeLimit(fileSizeLimit), FStop(stop), FSink(sink) {
        if (CanUseTwoProcessors()) {
            FPool.emplace(fileSizeLimit, stop);
        }
    }
    TPosixWalk(const TPosixWalk&) = delete;
    TPosixWalk& operator=(const TPosixWalk&) = delete;

    TWalkResult Run(const std::filesystem::path& root);

private:
    bool StopRequested() const { return FStop.load(std::memory_order_relaxed); }
    void ListFolder(std::size_t index);
    const TOpenFolder* EnsureOpen(std::size_t index);
    void KeepUnderDescriptorCap();
    void PopFrame();
    void Post(TEvent event);
    void Deliver(TEvent& event);
    // Hands the sink every event whose sizes are known; with wait, all of them.
    void Drain(bool wait);

    std::int64_t FFileSizeLimit;
    const std::atomic<bool>& FStop;
    IFolderWalkSink& FSink;
    TFolderReader FReader;
    std::vector<TFrame> FFrames;
    // Subfolder names of every folder on the stack, NUL-terminated, innermost last.
    std::vector<char> FNames;
    std::size_t FOpenCount = 0;
    // Every frame in [1, FCloseCursor) is closed; the root is never closed.
    std::size_t FCloseCursor = 1;
    std::deque<TEvent> FEvents;
    // Declared after FEvents: the helper stops before the batches it may be measuring go.
    std::optional<TFileStatPool> FPool;
};

TWalkResult TPosixWalk::Run(const std::filesystem::path& root) {
    // A trailing "/" would make the last component followed if it were a link.
    std::error_code error;
    TOpenFolder rootFolder =
        TOpenFolder::OpenPath(path_forms::PosixFolderKey(root.native()), error);
    if (error) {
        return TWalkResult::RootNotEntered;
    }
    const auto identity = rootFolder.Identity();
    FFrames.push_back(TFrame{std::move(rootFolder), identity, 0, 0, 0, 0});
    FOpenCount = 1;
    if (StopRequested()) {
        return TWalkResult::Stopped;
    }
    ListFolder(0);
    Drain(false);

    while (!FFrames.empty()) {
        if (StopRequested()) {
            return TWalkResult::Stopped;
        }
        const std::size_t top = FFrames.size() - 1;
        TFrame& frame = FFrames[top];
        if (frame.NextChild == frame.ChildrenEnd) {
            PopFrame();
            continue;
        }
        const std::size_t nameOffset = frame.NextChild;
        const char* name = FNames.data() + nameOffset;
        const std::size_t nameLength = std::strlen(name);
        frame.NextChild += nameLength + 1;

        const TOpenFolder* parent = EnsureOpen(top);
        if (parent == nullptr) {
            continue;
        }
        TOpenFolder folder = parent->OpenSubfolder(TNativeStringView(name, nameLength), error);
        if (error) {
            continue;
        }
        Post(TEvent{TEvent::TKind::Entered, 0, 0, nullptr, std::string(name, nameLength)});
        const std::size_t end = FNames.size();
        const auto folderIdentity = folder.Identity();
        FFrames.push_back(TFrame{std::move(folder), folderIdentity, nameOffset, end, end, end});
        ++FOpenCount;
        KeepUnderDescriptorCap();
        if (StopRequested()) {
            return TWalkResult::Stopped;
        }
        ListFolder(top + 1);
        if (FPool) {
            while (FPool->Queued() > kMaxQueuedBatches && FPool->RunOne()) {
            }
        }
        Drain(false);
    }
    Drain(true);
    return TWalkResult::Finished;
}

void TPosixWalk::ListFolder(std::size_t index) {
    const TOpenFolder& folder = FFrames[index].Folder;
    std::int64_t countedBytes = 0;
    std::int64_t filesSeen = 0;
    std::unique_ptr<TFileStatBatch> batch;
    if (FPool) {
        const int batchFd = ::fcntl(folder.Descriptor(), F_DUPFD_CLOEXEC, 0);
        if (batchFd >= 0) {
            batch = std::make_unique<TFileStatBatch>(batchFd);
        }
    }
    // An error part way through keeps what was listed up to there.
    FReader.Start(folder);
    TFolderEntry entry;
    while (FReader.Next(entry)) {
        if (entry.Kind == TEntryKind::Folder) {
            FNames.insert(FNames.end(), entry.Name.begin(), entry.Name.end());
            FNames.push_back('\0');
            continue;
        }
        if (entry.Kind != TEntryKind::File) {
            continue;
        }
        if (batch && entry.Size < 0) {
            batch->Names.insert(batch->Names.end(), entry.Name.begin(), entry.Name.end());
            batch->Names.push_back('\0');
            continue;
        }
        std::int64_t size = entry.Size;
        if (size < 0) {
            TEntryKind kind = TEntryKind::Other;
            TItemIdentity identity;
            if (folder.ReadStatus(entry.Name, kind, size, identity) || kind != TEntryKind::File) {
                continue;
            }
        }
        ++filesSeen;
        if (size > FFileSizeLimit) {
            countedBytes += size;
        }
    }
    TFrame& frame = FFrames[index];
    frame.ChildrenEnd = FNames.size();
    if (batch && !batch->Names.empty()) {
        FPool->Submit(batch.get());
    } else {
        batch.reset();
    }
    Post(TEvent{TEvent::TKind::Files, countedBytes, filesSeen, std::move(batch), {}});
}

const TOpenFolder* TPosixWalk::EnsureOpen(std::size_t index) {
    if (FFrames[index].Folder.IsOpen()) {
        return &FFrames[index].Folder;
    }
    std::size_t open = index;
    while (!FFrames[open].Folder.IsOpen()) {
        --open;
    }
    for (std::size_t i = open + 1; i <= index; ++i) {
        TFrame& parent = FFrames[i - 1];
        TFrame& child = FFrames[i];
        std::error_code error;
        TOpenFolder folder =
            parent.Folder.OpenSubfolder(TNativeStringView(FNames.data() + child.Name), error);
        if (i - 1 > open) {
            parent.Folder = TOpenFolder();
            --FOpenCount;
        }
        if (error || folder.Identity() != child.Identity) {
            // The folder was moved or replaced since it was entered: what is left of it and of
            // the folders inside it on the stack is not listed.
            for (std::size_t j = i; j <= index; ++j) {
                FFrames[j].NextChild = FFrames[j].ChildrenEnd;
            }
            return nullptr;
        }
        child.Folder = std::move(folder);
        ++FOpenCount;
    }
    FCloseCursor = std::min(FCloseCursor, index);
    return &FFrames[index].Folder;
}

void TPosixWalk::KeepUnderDescriptorCap() {
    while (FOpenCount > kMaxOpenFolders) {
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

void TPosixWalk::PopFrame() {
    TFrame& frame = FFrames.back();
    if (frame.Folder.IsOpen()) {
        --FOpenCount;
    }
    FNames.resize(frame.ChildrenBegin);
    FFrames.pop_back();
    FCloseCursor = std::min(FCloseCursor, std::max<std::size_t>(1, FFrames.size()));
    if (!FFrames.empty()) {
        Post(TEvent{TEvent::TKind::Left, 0, 0, nullptr, {}});
    }
}

void TPosixWalk::Post(TEvent event) {
    if (FEvents.empty() && !event.Batch) {
        Deliver(event);
    } else {
        FEvents.push_back(std::move(event));
    }
}

void TPosixWalk::Deliver(TEvent& event) {
    switch (event.Kind) {
    case TEvent::TKind::Files:
        if (event.Batch) {
            event.CountedBytes += event.Batch->CountedBytes;
            event.FilesSeen += event.Batch->FilesSeen;
        }
        FSink.FilesListed(event.CountedBytes, event.FilesSeen);
        break;
    case TEvent::TKind::Entered:
        FSink.FolderEntered(event.Name);
        break;
    case TEvent::TKind::Left:
        FSink.FolderLeft();
        break;
    }
}

void TPosixWalk::Drain(bool wait) {
    while (!FEvents.empty()) {
        TEvent& event = FEvents.front();
        if (event.Batch && !event.Batch->Done.load(std::memory_order_acquire)) {
            if (!wait) {
                return;
            }
            // The helper has it in hand if it is not queued any more.
            if (!FPool->RunOne()) {
                std::this_thread::yield();
            }
            continue;
        }
        Deliver(event);
        FEvents.pop_front();
    }
}

} // namespace

TWalkResult WalkFolderTree(const std::filesystem::path& root, std::int64_t fileSizeLimit,
                           const std::atomic<bool>& stop, IFolderWalkSink& sink) {
    TPosixWalk walk(fileSizeLimit, stop, sink);
    return walk.Run(root);
}

} // namespace korvane::platform
