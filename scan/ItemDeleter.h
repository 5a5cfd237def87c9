#pragma once

#include "scan/CollectedItem.h"

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace korvane {

struct TDeleteCounters {
    std::int64_t Total = 0;   // files tried
    std::int64_t Success = 0; // files deleted
    std::int64_t Errors = 0;  // files that could not be deleted
    bool operator==(const TDeleteCounters&) const = default;
};

// Deletes the collected items permanently, in bin order, on a worker thread of its own, and hands
// the running counters over at most twice a second and once at the end. A collected path that no
// longer exists is skipped without counting, and so is a path that now names another object than
// the one collected; that refusal is written to the log.
class TItemDeleter {
public:
    using TProgress = std::function<void(const TDeleteCounters&)>;

    explicit TItemDeleter(std::vector<TCollectedItem> items);
    ~TItemDeleter();
    TItemDeleter(const TItemDeleter&) = delete;
    TItemDeleter& operator=(const TItemDeleter&) = delete;

    // Starts the worker. `onProgress` runs on the worker while it deletes, `onFinished` once on the
    // worker as its last act, with the final counters; both must hand over to their own thread.
    void Start(TProgress onProgress, TProgress onFinished);

    // Deletes on the calling thread and returns the final counters.
    TDeleteCounters Run(const TProgress& onProgress);

private:
    std::vector<TCollectedItem> FItems;
    std::thread FWorker;
};

} // namespace korvane
