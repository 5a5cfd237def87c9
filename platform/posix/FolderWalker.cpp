#include "platform/FolderWalker.h"

#include "platform/PathForms.h"
#include "platform/posix/FileStatPool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <memory>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korvane::platform {

namespace {

// Folders kept open at once. Deeper in, the oldest ancestors are closed and opened again by name
// when the walk comes back to them, so no depth runs into the process's descriptor limit.
constexpr std::size_t kMaxOpenFolders = 64;
constexpr std::size_t kListingBufferSize = 64 * 1024;
// O_NOFOLLOW refuses a link in the last component, so a name swapped for a link after it was
// listed is not entered either.
constexpr int kFolderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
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
    int Fd;
    // Taken when the descriptor is closed to stay under the cap, to recognise the folder when it
    // is opened again.
    dev_t Device;
    ino_t Inode;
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
        : FFileSizeLimit(fileSizeLimit), FStop(stop), FSink(sink),
          FBuffer(std::make_unique_for_overwrite<char[]>(kListingBufferSize)) {
        if (CanUseTwoProcessors()) {
            FPool.emplace(fileSizeLimit, stop);
        }
    }
    ~TPosixWalk() {
        for (const auto& frame : FFrames) {
            if (frame.Fd >= 0) {
                ::close(frame.Fd);
            }
        }
    }
    TPosixWalk(const TPosixWalk&) = delete;
    TPosixWalk& operator=(const TPosixWalk&) = delete;

    TWalkResult Run(const std::filesystem::path& root);

private:
    bool StopRequested() const { return FStop.load(std::memory_order_relaxed); }
    void ListFolder(std::size_t index);
    int OpenSubfolder(int parentFd, const char* name);
    int EnsureOpen(std::size_t index);
    void KeepUnderDescriptorCap();
    void PopFrame();
    void Post(TEvent event);
    void Deliver(TEvent& event);
    // Hands the sink every event whose sizes are known; with wait, all of them.
    void Drain(bool wait);

    std::int64_t FFileSizeLimit;
    const std::atomic<bool>& FStop;
    IFolderWalkSink& FSink;
    std::unique_ptr<char[]> FBuffer;
    std::vector<TFrame> FFrames;
    // Subfolder names of every folder on the stack, NUL-terminated, innermost last.
    std::vector<char> FNames;
    dev_t FRootDevice = 0;
    bool FUseOpenat2 = true;
    std::size_t FOpenCount = 0;
    // Every frame in [1, FCloseCursor) is closed; the root is never closed.
    std::size_t FCloseCursor = 1;
    std::deque<TEvent> FEvents;
    // Declared after FEvents: the helper stops before the batches it may be measuring go.
    std::optional<TFileStatPool> FPool;
};

TWalkResult TPosixWalk::Run(const std::filesystem::path& root) {
    // A trailing "/" would make open() resolve a link in the last component.
    const auto rootPath = path_forms::PosixFolderKey(root.native());
    const int rootFd = ::open(rootPath.c_str(), kFolderOpenFlags);
    if (rootFd < 0) {
        return TWalkResult::RootNotEntered;
    }
    struct stat status {};
    if (::fstat(rootFd, &status) != 0) {
        ::close(rootFd);
        return TWalkResult::RootNotEntered;
    }
    FRootDevice = status.st_dev;
    FFrames.push_back(TFrame{rootFd, status.st_dev, status.st_ino, 0, 0, 0, 0});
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

        const int parentFd = EnsureOpen(top);
        if (parentFd < 0) {
            continue;
        }
        const int fd = OpenSubfolder(parentFd, name);
        if (fd < 0) {
            continue;
        }
        Post(TEvent{TEvent::TKind::Entered, 0, 0, nullptr, std::string(name, nameLength)});
        const std::size_t end = FNames.size();
        FFrames.push_back(TFrame{fd, 0, 0, nameOffset, end, end, end});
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
    const int fd = FFrames[index].Fd;
    std::int64_t countedBytes = 0;
    std::int64_t filesSeen = 0;
    std::unique_ptr<TFileStatBatch> batch;
    if (FPool) {
        const int batchFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (batchFd >= 0) {
            batch = std::make_unique<TFileStatBatch>(batchFd);
        }
    }
    // An error part way through keeps what was listed up to there.
    for (;;) {
        const ssize_t length = ::getdents64(fd, FBuffer.get(), kListingBufferSize);
        if (length <= 0) {
            break;
        }
        for (ssize_t position = 0; position < length;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(FBuffer.get() + position);
            position += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
                continue;
            }
            if (entry->d_type == DT_REG && batch) {
                batch->Names.insert(batch->Names.end(), name, name + std::strlen(name) + 1);
                continue;
            }
            if (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) {
                struct stat status {};
                if (::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                    continue;
                }
                if (S_ISREG(status.st_mode)) {
                    ++filesSeen;
                    if (status.st_size > FFileSizeLimit) {
                        countedBytes += status.st_size;
                    }
                    continue;
                }
                if (!S_ISDIR(status.st_mode)) {
                    continue;
                }
            } else if (entry->d_type != DT_DIR) {
                continue;
            }
            FNames.insert(FNames.end(), name, name + std::strlen(name) + 1);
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

int TPosixWalk::OpenSubfolder(int parentFd, const char* name) {
    if (FUseOpenat2) {
        // One call refuses links and every mount point, bind mounts of the same file system too
        // (Linux 5.6 and later).
        open_how how{};
        how.flags = kFolderOpenFlags;
        how.resolve = RESOLVE_NO_XDEV | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, parentFd, name, &how, sizeof how);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) {
            return static_cast<int>(fd);
        }
        // An older kernel, or a sandbox that filters the call.
        FUseOpenat2 = false;
    }
    const int fd = ::openat(parentFd, name, kFolderOpenFlags);
    struct stat status {};
    if (fd >= 0 && (::fstat(fd, &status) != 0 || status.st_dev != FRootDevice)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int TPosixWalk::EnsureOpen(std::size_t index) {
    if (FFrames[index].Fd >= 0) {
        return FFrames[index].Fd;
    }
    std::size_t open = index;
    while (FFrames[open].Fd < 0) {
        --open;
    }
    for (std::size_t i = open + 1; i <= index; ++i) {
        TFrame& parent = FFrames[i - 1];
        TFrame& child = FFrames[i];
        const int fd = OpenSubfolder(parent.Fd, FNames.data() + child.Name);
        struct stat status {};
        const bool same = fd >= 0 && ::fstat(fd, &status) == 0 && status.st_dev == child.Device &&
                          status.st_ino == child.Inode;
        if (i - 1 > open) {
            ::close(parent.Fd);
            parent.Fd = -1;
            --FOpenCount;
        }
        if (!same) {
            // The folder was moved or replaced since it was entered: what is left of it and of
            // the folders inside it on the stack is not listed.
            if (fd >= 0) {
                ::close(fd);
            }
            for (std::size_t j = i; j <= index; ++j) {
                FFrames[j].NextChild = FFrames[j].ChildrenEnd;
            }
            return -1;
        }
        child.Fd = fd;
        ++FOpenCount;
    }
    FCloseCursor = std::min(FCloseCursor, index);
    return FFrames[index].Fd;
}

void TPosixWalk::KeepUnderDescriptorCap() {
    while (FOpenCount > kMaxOpenFolders) {
        while (FCloseCursor + 1 < FFrames.size() && FFrames[FCloseCursor].Fd < 0) {
            ++FCloseCursor;
        }
        if (FCloseCursor + 1 >= FFrames.size()) {
            return;
        }
        TFrame& frame = FFrames[FCloseCursor];
        struct stat status {};
        if (::fstat(frame.Fd, &status) == 0) {
            frame.Device = status.st_dev;
            frame.Inode = status.st_ino;
        }
        ::close(frame.Fd);
        frame.Fd = -1;
        --FOpenCount;
        ++FCloseCursor;
    }
}

void TPosixWalk::PopFrame() {
    TFrame& frame = FFrames.back();
    if (frame.Fd >= 0) {
        ::close(frame.Fd);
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
