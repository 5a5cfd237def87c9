#include "app/cli/HeadlessCommands.h"
#include "platform/CommandLine.h"
#include "platform/Console.h"

#include <string_view>
#include <vector>

// Entry of the build without the Qt layer: only the headless commands.
int main(int argc, char** argv) {
    korvane::platform::UseStartingConsole();
    const auto arguments = korvane::platform::ProgramArguments(argc, argv);
    const std::vector<std::string_view> args(arguments.begin(), arguments.end());
    return korvane::cli::RunHeadlessCommand(args);
}
