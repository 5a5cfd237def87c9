#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace korvane::platform {

// The regular files of one folder, waiting to have their sizes read.
struct TFileStatBatch {
    // Takes ownership of fd, a descriptor of the folder the names are in.
    explicit TFileStatBatch(int fd) : Fd(fd) {}
    ~TFileStatBatch();
    TFileStatBatch(const TFileStatBatch&) = delete;
    TFileStatBatch& operator=(const TFileStatBatch&) = delete;

    int Fd;
    // NUL-terminated names, one after the other.
    std::vector<char> Names;
    std::int64_t CountedBytes = 0;
    std::int64_t FilesSeen = 0;
    // Set with release order once the counts above are final.
    std::atomic<bool> Done{false};
};

// Reading file sizes is most of a walk's work: one system call per file against one per folder
// for the listing. A helper thread reads the sizes of queued batches while the walker lists on;
// the walker takes batches itself when the queue grows, which also bounds the memory held.
class TFileStatPool {
public:
    // A batch started after stop is set, or running when it is, ends early with partial counts.
    TFileStatPool(std::int64_t fileSizeLimit, const std::atomic<bool>& stop);
    // Stops the helper after the batch it is on; batches still queued are left unmeasured.
    ~TFileStatPool();
    TFileStatPool(const TFileStatPool&) = delete;
    TFileStatPool& operator=(const TFileStatPool&) = delete;

    // The batch must outlive the pool or be done.
    void Submit(TFileStatBatch* batch);
    // Measures the oldest queued batch on the calling thread; false when none is queued.
    bool RunOne();
    std::size_t Queued();

private:
    // Counts the regular files of the batch whose size exceeds the limit, then marks it done.
    void Measure(TFileStatBatch& batch) const;
    void HelperLoop();
    TFileStatBatch* TakeOldest();

    std::int64_t FFileSizeLimit;
    const std::atomic<bool>& FStop;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<TFileStatBatch*> FQueue;
    bool FQuit = false;
    std::thread FHelper;
};

} // namespace korvane::platform
