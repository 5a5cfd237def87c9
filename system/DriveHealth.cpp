/*
 * Maps a status that the system words itself, or a self-monitoring result, to a text and a
 * severity. The severity is decided here, once.
 */
#include "system/DriveHealth.h"

#include <cctype>

namespace korvane {

TDriveHealth ReportedHealth(std::string text) {
    // Empty text stays unknown: Known() is false and no badge is shown.
    if (text.empty() || text == "OK") {
        return {std::move(text), THealthSeverity::Good};
    }
    const auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    // For example, "ERROR" or "error 5" is failing, and "Degraded" is a warning.
    const bool error =
        text.size() >= 3 && lower(text[0]) == 'e' && lower(text[1]) == 'r' && lower(text[2]) == 'r';
    return {std::move(text), error ? THealthSeverity::Failing : THealthSeverity::Warning};
}

TDriveHealth SmartVerdict(bool supported, bool enabled, bool failing) {
    if (!supported || !enabled) {
        return {};
    }
    return failing ? TDriveHealth{"Pred Fail", THealthSeverity::Warning}
                   : TDriveHealth{"OK", THealthSeverity::Good};
}

} // namespace korvane
