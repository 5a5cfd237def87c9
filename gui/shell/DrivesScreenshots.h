#pragma once

#include <string_view>

namespace korvane {

// Renders the main window on the drives page with a finished folder scan, a running one with its
// live counters and a folder waiting to be scanned, in English and German, to drives-scans-en.png
// and drives-scans-de.png in folder. The folders are those of a small tree made in a temporary
// folder and removed at the end; the settings go there too.
int RunDrivesScreenshots(int& argc, char** argv, std::string_view folder);

} // namespace korvane
