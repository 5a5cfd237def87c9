#include "platform/LocalClock.h"

#include <windows.h>

namespace korvane::platform {

namespace {

using namespace std::chrono;

// FILETIME counts 100-nanosecond ticks since 1601-01-01.
using TTicks = duration<std::int64_t, std::ratio<1, 10'000'000>>;
constexpr auto kUnixEpochTicks = TTicks{116'444'736'000'000'000};

std::int64_t TicksOf(const SYSTEMTIME& time) {
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(file.dwHighDateTime) << 32 |
                                     file.dwLowDateTime);
}

} // namespace

// The offset of the time zone at that moment, daylight saving included, which may differ from
// the offset now.
TLocalTime ToLocalTime(system_clock::time_point time) {
    const auto sinceEpoch = duration_cast<milliseconds>(time.time_since_epoch());
    const auto ticks = (duration_cast<TTicks>(sinceEpoch) + kUnixEpochTicks).count();
    FILETIME file{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    if (!FileTimeToSystemTime(&file, &utc) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
        return TLocalTime{sinceEpoch};
    }
    const auto offset = duration_cast<milliseconds>(TTicks{TicksOf(local) - TicksOf(utc)});
    return TLocalTime{sinceEpoch + offset};
}

TLocalTime LocalNow() {
    return ToLocalTime(system_clock::now());
}

} // namespace korvane::platform
