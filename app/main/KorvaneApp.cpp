/*
 * Dispatches on the first argument. The two screenshot modes each take exactly one folder, any
 * other argument list goes to the headless commands, and an empty list opens the window only when
 * a graphical display exists. Usage errors exit 2; a missing display exits 1.
 */
#include "app/cli/HeadlessCommands.h"
#include "app/gui/Application.h"
#include "app/gui/DrivesScreenshots.h"
#include "app/gui/Screenshots.h"
#include "platform/Display.h"

#include <cstdio>
#include <string_view>
#include <vector>

// Without arguments Korvane opens its window; a known command runs without one.
int main(int argc, char** argv) {
    // Skips argv[0], the program name, so args holds only the user's arguments; argc and argv are
    // still passed whole to Qt.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--screenshots") {
        if (args.size() != 2) {
            std::fputs("Usage: korvane --screenshots FOLDER\n", stderr);
            return 2;
        }
        return korvane::RunScreenshots(argc, argv, args[1]);
    }
    if (!args.empty() && args[0] == "--drives-screenshots") {
        if (args.size() != 2) {
            std::fputs("Usage: korvane --drives-screenshots FOLDER\n", stderr);
            return 2;
        }
        return korvane::RunDrivesScreenshots(argc, argv, args[1]);
    }
    if (!args.empty()) {
        return korvane::cli::RunHeadlessCommand(args);
    }
    if (!korvane::platform::HasGraphicalDisplay()) {
        std::fputs("korvane: no display to open the window on; "
                   "scan without a window with: korvane scan PATH\n",
                   stderr);
        return 1;
    }
    return korvane::RunApplication(argc, argv);
}
