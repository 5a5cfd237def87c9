#pragma once

#include "scan/CollectedItem.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvane {

// Permanently: files tried, deleted and not. To the trash: items, since each moves whole.
struct TDeleteCounters {
    std::int64_t Total = 0;   // files or items tried, with folders and items that could not be
    std::int64_t Success = 0; // files deleted, or items moved to the trash
    std::int64_t Errors = 0;  // files not deleted, folders not listed, items refused or not moved
    bool operator==(const TDeleteCounters&) const = default;
};

enum class TDeleteMode { Permanently, ToTrash };

// Deletes the collected items permanently or moves them to the trash, in bin order, on the
// calling thread or on a worker of its own. A worker hands over by the scanner's rule: it writes
// only the counters' atomics, and the owner's thread polls them.
//
// Whatever is left of what was collected counts as an error and is named with its reason: each
// file not deleted, each folder below an item that could not be listed, each item refused (one
// that names another object than the one collected, leads through a link, is the root of a file
// system, ...) and, to the trash, each item that did not move (no trash on its drive, a mount
// point inside, named). The reasons go to the day's log and to the failure handler. A collected
// path that no longer exists is passed over without counting, as the second of two items that
// overlap, unless missing items are errors (a path the user typed). A folder emptied of all it
// held goes too; one that something came into since is left in place, named in the log, and is
// no error. The log names every item that went, once, however many files it held.
class TItemDeleter {
public:
    using TFailure =
        std::function<void(const std::filesystem::path& path, const std::string& reason)>;

    enum class TMissingItems { Skipped, AreErrors };

    // What the worker publishes: a count goes up after the total it belongs to (release), and
    // Progress() reads the counts before the total (acquire).
    struct TSharedCounters {
        std::atomic<std::int64_t> Total{0};
        std::atomic<std::int64_t> Success{0};
        std::atomic<std::int64_t> Errors{0};
    };

    explicit TItemDeleter(std::vector<TCollectedItem> items,
                          TMissingItems missing = TMissingItems::Skipped,
                          TDeleteMode mode = TDeleteMode::Permanently);
    ~TItemDeleter();
    TItemDeleter(const TItemDeleter&) = delete;
    TItemDeleter& operator=(const TItemDeleter&) = delete;

    // Called on the deleting thread for every failure, before it is counted; set before starting.
    void SetFailureHandler(TFailure onFailure) { FOnFailure = std::move(onFailure); }

    // Deletes on a worker; the owner polls Progress() and Finished().
    void Start();

    // Deletes on the calling thread and returns the final counters.
    TDeleteCounters Run();

    // The counters so far, from any thread. Read while the worker counts, they may lag it by a
    // file, but never show more files done than tried.
    TDeleteCounters Progress() const;

    // The final counters once the worker has finished, and nothing before.
    std::optional<TDeleteCounters> Finished() const;

private:
    std::vector<TCollectedItem> FItems;
    TMissingItems FMissing;
    TDeleteMode FMode;
    TFailure FOnFailure;
    TSharedCounters FShared;
    std::atomic<bool> FDone{false};
    std::thread FWorker;
};

} // namespace korvane
