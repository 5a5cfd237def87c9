/*
 * Runs one root's scans, one at a time. The worker reports only through the scanner's flags, which
 * Poll turns into a state on the owner's thread. Start replaces the scanner, and Cancel and a
 * failure drop it through Finish. A finished scan keeps its scanner, so its tables and counts stay
 * readable.
 */
#include "scan/ScanSession.h"

#include <utility>

namespace korvane {

TScanSession::TScanSession(std::filesystem::path root) : FRoot(std::move(root)) {}

TScanSession::~TScanSession() {
    Cancel();
}

TScanItemStatus TScanSession::Status() const {
    switch (FState) {
    case TScanState::ssScanning:
        return TScanItemStatus::isScanInProgress;
    case TScanState::ssDone:
        return TScanItemStatus::isScanDone;
    case TScanState::ssReady:
    case TScanState::ssFailed:
    case TScanState::ssStopped:
        break;
    }
    return TScanItemStatus::isReadyForScan;
}

void TScanSession::Start(std::int64_t fileSizeLimit, platform::TSizeMeasure measure,
                         bool allowVolumeTable) {
    // The previous scan is stopped before its scanner is replaced.
    Cancel();
    FScanner = std::make_shared<TScanner>();
    FScanner->AllowVolumeTable(allowVolumeTable);
    FState = TScanState::ssScanning;
    FElapsed.reset();
    FStarted = std::chrono::steady_clock::now();
    FScanner->Scan(FRoot, fileSizeLimit, measure);
}

void TScanSession::Cancel() {
    if (FState != TScanState::ssScanning) {
        return;
    }
    FScanner->Stop();
    Finish(TScanState::ssStopped);
}

bool TScanSession::Poll() {
    if (FState != TScanState::ssScanning) {
        return false;
    }
    // Failure is checked before ScanDone, so a worker that failed is reported failed whatever its
    // other flags say.
    if (FScanner->Failed()) {
        Finish(TScanState::ssFailed);
        return true;
    }
    if (!FScanner->ScanDone()) {
        return false;
    }
    // A walk that finished without entering the root counts as failed, and its scanner is dropped.
    if (FScanner->RootNotEntered()) {
        Finish(TScanState::ssFailed);
        return true;
    }
    FElapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - FStarted);
    FState = TScanState::ssDone;
    return true;
}

void TScanSession::Finish(TScanState state) {
    FState = state;
    // Only this session's copy is dropped; holders of a result built from it keep the scanner.
    FScanner.reset();
}

TScanProgress TScanSession::Progress() const {
    return FScanner ? FScanner->Progress() : TScanProgress{};
}

} // namespace korvane
