#include "common/LogCommitTicker.h"

#include <chrono>
#include <cstdio>

namespace korvane {

TLogCommitTicker::TLogCommitTicker(TAppLog& log) : FLog(log), FThread([this] { Run(); }) {}

TLogCommitTicker::~TLogCommitTicker() {
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    FThread.join();
}

void TLogCommitTicker::Run() {
    std::unique_lock lock(FMutex);
    while (!FWake.wait_for(lock, std::chrono::seconds{1}, [this] { return FStopping; })) {
        lock.unlock();
        try {
            FLog.CommitTimerTick();
        } catch (const std::exception& error) {
            // Headless runs have no window to show it in; the next tick tries again.
            std::fprintf(stderr, "%s\n", error.what());
        }
        lock.lock();
    }
}

} // namespace korvane
