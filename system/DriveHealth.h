#pragma once

#include <cstdint>
#include <string>

namespace korvane {

// How worried the user should be about a disk, decided once where the system's answer is read,
// so that nothing later reads it back out of the text.
enum class THealthSeverity : std::uint8_t { Good, Warning, Failing };

// The health of the disk under a drive: the system's word for it ("OK", "Pred Fail", "Degraded",
// ...; English, translated when shown) and its severity. No text: the system tells nothing, and
// no badge is shown.
struct TDriveHealth {
    std::string Text;
    THealthSeverity Severity = THealthSeverity::Good;

    bool Known() const { return !Text.empty(); }
    bool operator==(const TDriveHealth&) const = default;
};

// A status the system words itself (Windows' WMI disk status): "OK" is good, one beginning with
// "Err" in any letter case is failing, any other ("Pred Fail", "Degraded", ...) a warning.
TDriveHealth ReportedHealth(std::string text);

// The verdict of a disk's self-monitoring: "OK" when it passes, "Pred Fail" (a warning) when it
// predicts a failure, nothing when monitoring is absent or switched off.
TDriveHealth SmartVerdict(bool supported, bool enabled, bool failing);

} // namespace korvane
