/*
 * Decides whether restarting elevated would help a scan, and restarts the program elevated with
 * its own arguments. Elevation is offered only to a non-administrator whose folder lies on a local
 * NTFS volume.
 */
#include "platform/ElevatedRestart.h"

#include "platform/SystemQueries.h"
#include "platform/windows/ElevatedStart.h"
#include "platform/windows/VolumeQueries.h"
#include "platform/windows/WinPath.h"

#include <windows.h>

namespace korvane::platform {

bool ElevationSpeedsUpScanOf(const std::filesystem::path& folder) {
    return !IsUserAdmin() && win::LocalNtfsVolumeRoot(win::LongPath(folder)).has_value();
}

TElevatedStart RestartElevated() {
    const auto program = ProgramFilePath();
    if (program.empty()) {
        return TElevatedStart::Failed;
    }
    return win::StartElevated(program, win::ArgumentsAfterProgram(GetCommandLineW()));
}

} // namespace korvane::platform
