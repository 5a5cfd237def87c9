#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// Dates and times as the program shows and stores them: local wall-clock time with milliseconds,
// and calendar days that can be counted from 1899-12-30, the day zero of the date numbers found
// in build data and log file names.
namespace korvane {

using TLocalTime = std::chrono::local_time<std::chrono::milliseconds>;

inline constexpr std::chrono::year_month_day kDayZero{std::chrono::year{1899},
                                                      std::chrono::month{12}, std::chrono::day{30}};

std::chrono::year_month_day DateFromDayNumber(std::int64_t dayNumber);
std::int64_t DayNumberOf(std::chrono::year_month_day date);

std::chrono::year_month_day DateOf(TLocalTime time);
TLocalTime MidnightOf(std::chrono::year_month_day date);

// "yyyy-mm-dd" and "hh:nn:ss" (24-hour clock, two digits each).
std::string FormatDate(std::chrono::year_month_day date);
std::string FormatTime(TLocalTime time);

} // namespace korvane
