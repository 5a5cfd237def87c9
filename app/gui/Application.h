#pragma once

namespace korvane {

// Runs the program with its window: prepares the log, the languages and the settings in that
// order, shows the main window and runs the event loop; returns the exit code.
int RunApplication(int& argc, char** argv);

} // namespace korvane
