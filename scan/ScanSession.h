#pragma once

#include "scan/Scanner.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace korvane {

// A scan entry's status as the drives page shows it.
enum class TScanItemStatus : std::uint8_t {
    isReadyForScan = 0,
    isScanInProgress = 1,
    isScanDone = 2,
};

enum class TScanState : std::uint8_t {
    ssReady = 0,
    ssScanning = 1,
    ssDone = 2,
    // The root could not be entered, or the worker ended on an unexpected error.
    ssFailed = 3,
    // Cancelled by its owner.
    ssStopped = 4,
};

// The scans of one drive-list entry, one at a time: each start makes a new scanner, and copies of
// an earlier one handed out keep theirs. The worker reports through the scanner's atomics only;
// the owner's thread takes its end over in Poll(), so the state changes on that thread alone, in
// Start, Cancel and Poll. A session is not shared between threads.
class TScanSession {
public:
    explicit TScanSession(std::filesystem::path root);
    // Stops a running scan; its worker is waited for once no copy of the scanner is left.
    ~TScanSession();
    TScanSession(const TScanSession&) = delete;
    TScanSession& operator=(const TScanSession&) = delete;

    const std::filesystem::path& Root() const { return FRoot; }
    TScanState State() const { return FState; }
    // The entry's status as the drive list shows it: ready again after a failed or stopped scan.
    TScanItemStatus Status() const;

    // Starts a new scan; one under way is stopped first. allowVolumeTable false makes it a walk
    // even where the volume's table could be read.
    void Start(std::int64_t fileSizeLimit,
               platform::TSizeMeasure measure = platform::TSizeMeasure::Length,
               bool allowVolumeTable = true);
    // Stops the running scan and lets go of its scanner, so a walk that ended just before the
    // stop is not reported as done. Nothing unless scanning.
    void Cancel();
    // Takes over the end of the running scan if it has ended: done, or failed when the root
    // could not be entered or the worker hit an unexpected error. True when the state changed.
    bool Poll();

    // The scanner of the running or finished scan; null when ready, failed or stopped.
    const std::shared_ptr<TScanner>& Scanner() const { return FScanner; }
    // How the finished scan made its table (the drive list shows a fast scan); empty unless done.
    std::optional<TScanMethod> Method() const {
        return FState == TScanState::ssDone && FScanner ? std::optional(FScanner->Method())
                                                        : std::nullopt;
    }
    // Folders, files and bytes counted by the running or finished scan; zeros without one.
    TScanProgress Progress() const;
    // How long the finished scan took, from its start to the poll that saw it end; empty unless
    // done.
    std::optional<std::chrono::milliseconds> Elapsed() const { return FElapsed; }

private:
    void Finish(TScanState state);

    std::filesystem::path FRoot;
    TScanState FState = TScanState::ssReady;
    std::shared_ptr<TScanner> FScanner;
    std::chrono::steady_clock::time_point FStarted;
    std::optional<std::chrono::milliseconds> FElapsed;
};

} // namespace korvane
