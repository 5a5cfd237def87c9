/*
 * Elevation is never offered here: it never speeds up a scan, and a restart always reports
 * failure.
 */
#include "platform/ElevatedRestart.h"

namespace korvane::platform {

bool ElevationSpeedsUpScanOf(const std::filesystem::path&) {
    return false;
}

TElevatedStart RestartElevated() {
    return TElevatedStart::Failed;
}

} // namespace korvane::platform
