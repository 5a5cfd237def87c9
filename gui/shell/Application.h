#pragma once

#include "gui/update/UpdateWindow.h"
#include "update/UpdateHttp.h"
#include "update/UpdateSettings.h"

#include <functional>
#include <memory>
#include <optional>

namespace korvane {

// Where the quiet update check at start-up asks and how it starts an installer. The HTTP client
// is made when the check runs, inside the running application.
struct TUpdateSource {
    TUpdateSettings Settings;
    std::function<std::shared_ptr<IUpdateHttp>()> MakeHttp;
    TInstallerLaunch Launch;
};

// The build's update check; nothing when the build switched it off.
std::optional<TUpdateSource> BuildUpdateSource();

// Runs the program with its window: prepares the log, the languages and the settings in that
// order, shows the main window and runs the event loop; returns the exit code. The update check
// runs shortly after the window appears.
int RunApplication(int& argc, char** argv,
                   std::optional<TUpdateSource> update = BuildUpdateSource());

} // namespace korvane
