#include "app/cli/HeadlessCommands.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// Until the window lands, starting without a command scans the user's home folder.
int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty()) {
        return korvane::cli::RunHeadlessCommand(args);
    }
    const char* home = std::getenv("HOME");
    const std::string root = home != nullptr ? home : "/";
    const std::vector<std::string_view> scanHome{"scan", root};
    return korvane::cli::RunHeadlessCommand(scanHome);
}
