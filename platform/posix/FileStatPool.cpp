#include "platform/posix/FileStatPool.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::platform {

namespace {

constexpr std::size_t kWakeAt = 8;

} // namespace

TFileStatBatch::~TFileStatBatch() {
    if (Fd >= 0) {
        ::close(Fd);
    }
}

TFileStatPool::TFileStatPool(std::int64_t fileSizeLimit, const std::atomic<bool>& stop)
    : FFileSizeLimit(fileSizeLimit), FStop(stop), FHelper([this] { HelperLoop(); }) {}

TFileStatPool::~TFileStatPool() {
    {
        const std::lock_guard lock(FMutex);
        FQuit = true;
    }
    FWake.notify_one();
    FHelper.join();
}

void TFileStatPool::Submit(TFileStatBatch* batch) {
    std::size_t queued = 0;
    {
        const std::lock_guard lock(FMutex);
        FQueue.push_back(batch);
        queued = FQueue.size();
    }
    // Waking the helper for every small folder costs more than the folder's files: it sleeps until
    // a few batches wait. Whatever is left at the end the walker measures itself.
    if (queued >= kWakeAt) {
        FWake.notify_one();
    }
}

TFileStatBatch* TFileStatPool::TakeOldest() {
    if (FQueue.empty()) {
        return nullptr;
    }
    auto* batch = FQueue.front();
    FQueue.pop_front();
    return batch;
}

bool TFileStatPool::RunOne() {
    TFileStatBatch* batch = nullptr;
    {
        const std::lock_guard lock(FMutex);
        batch = TakeOldest();
    }
    if (batch == nullptr) {
        return false;
    }
    Measure(*batch);
    return true;
}

std::size_t TFileStatPool::Queued() {
    const std::lock_guard lock(FMutex);
    return FQueue.size();
}

void TFileStatPool::HelperLoop() {
    for (;;) {
        TFileStatBatch* batch = nullptr;
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return FQuit || !FQueue.empty(); });
            if (FQuit) {
                return;
            }
            batch = TakeOldest();
        }
        Measure(*batch);
    }
}

void TFileStatPool::Measure(TFileStatBatch& batch) const {
    // A folder may hold millions of files: a stop must not wait for all of them.
    constexpr unsigned kStopCheckInterval = 1024;
    const char* end = batch.Names.data() + batch.Names.size();
    unsigned count = 0;
    for (const char* name = batch.Names.data(); name < end; name += std::strlen(name) + 1) {
        if (++count % kStopCheckInterval == 0 && FStop.load(std::memory_order_relaxed)) {
            break;
        }
        struct stat status {};
        // Listed as a regular file, but it may have been replaced since: look again.
        if (::fstatat(batch.Fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode)) {
            ++batch.FilesSeen;
            if (status.st_size > FFileSizeLimit) {
                batch.CountedBytes += status.st_size;
            }
        }
    }
    ::close(batch.Fd);
    batch.Fd = -1;
    batch.Done.store(true, std::memory_order_release);
}

} // namespace korvane::platform
