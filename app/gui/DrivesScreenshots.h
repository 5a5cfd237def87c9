#pragma once

#include <string_view>

namespace korvane {

// Renders the main window on the drives page with a finished drive scan, a running folder scan
// with its live counters and a folder waiting to be scanned, in English and German, to
// drives-scans-en.png and drives-scans-de.png in folder. The drive scan walks the whole root file
// system first, so this takes as long as that scan.
int RunDrivesScreenshots(int& argc, char** argv, std::string_view folder);

} // namespace korvane
