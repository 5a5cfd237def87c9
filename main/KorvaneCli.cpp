#include "app/cli/HeadlessCommands.h"

#include <string_view>
#include <vector>

// Entry of the build without the Qt layer: only the headless commands.
int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return korvane::cli::RunHeadlessCommand(args);
}
