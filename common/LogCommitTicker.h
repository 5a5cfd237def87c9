#pragma once

#include "common/AppLog.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace korvane {

// Drives a log's one-second commit tick from a thread of its own, for runs without the GUI's
// timer. The thread stops when the object goes.
class TLogCommitTicker {
public:
    explicit TLogCommitTicker(TAppLog& log);
    ~TLogCommitTicker();
    TLogCommitTicker(const TLogCommitTicker&) = delete;
    TLogCommitTicker& operator=(const TLogCommitTicker&) = delete;

private:
    void Run();

    TAppLog& FLog;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStopping = false;
    std::thread FThread;
};

} // namespace korvane
