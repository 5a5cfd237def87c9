#include "common/LogCommitTicker.h"

#include "common/AppLog.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

std::size_t FileSize(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : static_cast<std::size_t>(size);
}

// Information lines written within one millisecond stay buffered; the tick moves them to the file
// once the clock has moved on, also when it moved backwards (end of daylight saving time).
TEST(LogCommitTickerTest, TicksCommitWhatTheTimeRuleKeptBack) {
    for (const milliseconds step : {milliseconds{5}, milliseconds{-hours{1}}}) {
        testing::ScratchFolder scratch;
        auto now = std::make_shared<std::atomic<TLocalTime::rep>>(
            (MidnightOf(2026y / February / 11d) + 10h).time_since_epoch().count());
        TAppLog log;
        log.SetClock([now] { return TLocalTime{milliseconds{now->load()}}; });
        log.Initialize("Korvane", "kvx", scratch.Path(), 7, TLogLevel::All);
        log.WriteLog("committed", TLogLevel::All);
        const auto first = FileSize(log.LogFileName());
        log.WriteLog("kept back", TLogLevel::All);
        ASSERT_EQ(FileSize(log.LogFileName()), first);

        now->fetch_add(step.count());
        {
            TLogCommitTicker ticker(log);
            for (int wait = 0; wait < 200 && FileSize(log.LogFileName()) == first; ++wait) {
                std::this_thread::sleep_for(50ms);
            }
        }
        EXPECT_GT(FileSize(log.LogFileName()), first) << step.count();
    }
}

} // namespace
} // namespace korvane
