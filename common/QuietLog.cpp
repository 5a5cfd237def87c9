/*
 * Wraps the two process-wide log writes so no exception leaves them: a std::exception from the log
 * goes to standard error with its message, anything else as a fixed line.
 */
#include "common/QuietLog.h"

#include <cstdio>

namespace korvane {

void LogQuietly(std::string_view text, TLogLevel kind) noexcept {
    try {
        AppLog().WriteLog(text, kind);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvane: %s\n", error.what());
    } catch (...) {
        std::fputs("korvane: the log cannot be written\n", stderr);
    }
}

void LogExceptionQuietly(std::string_view text, const std::exception& error) noexcept {
    try {
        AppLog().WriteLogException(text, error);
    } catch (const std::exception& logError) {
        std::fprintf(stderr, "korvane: %s\n", logError.what());
    } catch (...) {
        std::fputs("korvane: the log cannot be written\n", stderr);
    }
}

} // namespace korvane
