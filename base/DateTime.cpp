/*
 * Converts between calendar dates, day numbers counted from kDayZero and local times, and formats
 * dates and times as fixed-width text, all with std::chrono calendar types.
 */
#include "base/DateTime.h"

#include <cstdio>

namespace korvane {

using namespace std::chrono;

year_month_day DateFromDayNumber(std::int64_t dayNumber) {
    // Day number 0 is 1899-12-30, so 1 is 1899-12-31 and negative numbers reach earlier dates.
    return year_month_day{sys_days{kDayZero} + days{dayNumber}};
}

std::int64_t DayNumberOf(year_month_day date) {
    return (sys_days{date} - sys_days{kDayZero}).count();
}

year_month_day DateOf(TLocalTime time) {
    // floor rounds toward earlier days, so a time before the epoch still falls on its own date,
    // not the following one.
    return year_month_day{floor<days>(time)};
}

TLocalTime MidnightOf(year_month_day date) {
    return TLocalTime{local_days{date}.time_since_epoch()};
}

std::string FormatDate(year_month_day date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string FormatTime(TLocalTime time) {
    // Takes the time since that day's midnight, cut to whole seconds; e.g. 13:05:09.750 prints
    // "13:05:09".
    const hh_mm_ss clock{floor<seconds>(time - floor<days>(time))};
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

} // namespace korvane
