#pragma once

#include "base/DateTime.h"

#include <chrono>

namespace korvane::platform {

// The current local wall-clock time of the machine's time zone.
TLocalTime LocalNow();

// A point of system time in the machine's local time zone.
TLocalTime ToLocalTime(std::chrono::system_clock::time_point time);

} // namespace korvane::platform
