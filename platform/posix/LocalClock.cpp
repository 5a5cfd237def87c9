/*
 * Converts a system-clock instant to milliseconds shifted by the local zone's UTC offset at that
 * second, returning the unshifted time if localtime_r fails.
 */
#include "platform/LocalClock.h"

#include <ctime>

namespace korvane::platform {

using namespace std::chrono;

TLocalTime ToLocalTime(system_clock::time_point time) {
    const auto whole = floor<seconds>(time);
    const std::time_t stamp = system_clock::to_time_t(whole);
    std::tm parts{};
    if (localtime_r(&stamp, &parts) == nullptr) {
        return TLocalTime{duration_cast<milliseconds>(time.time_since_epoch())};
    }
    // tm_gmtoff counts seconds east of UTC, so a zone one hour ahead adds 3600 s.
    const auto offset = seconds{parts.tm_gmtoff};
    return TLocalTime{duration_cast<milliseconds>(time.time_since_epoch() + offset)};
}

TLocalTime LocalNow() {
    return ToLocalTime(system_clock::now());
}

} // namespace korvane::platform
