#pragma once

#include "common/AppLog.h"

#include <exception>
#include <string_view>

namespace korvane {

// Writes to the process-wide log for callers whose own work must go on when the log cannot
// write (settings, languages, pictures, start-up): the log's failure goes to standard error.
void LogQuietly(std::string_view text, TLogLevel kind) noexcept;
void LogExceptionQuietly(std::string_view text, const std::exception& error) noexcept;

} // namespace korvane
