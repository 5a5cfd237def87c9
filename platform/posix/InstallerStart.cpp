/*
 * Starts an installer by passing its path to OpenWithFallback and returning that result.
 */
#include "platform/InstallerStart.h"

#include "platform/ShellActions.h"

namespace korvane::platform {

bool StartInstaller(const std::filesystem::path& installer) {
    return OpenWithFallback(installer);
}

} // namespace korvane::platform
