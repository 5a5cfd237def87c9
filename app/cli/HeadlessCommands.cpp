#include "app/cli/HeadlessCommands.h"

#include "app/cli/AboutCommand.h"
#include "app/cli/DeleteCommand.h"
#include "app/cli/DrivesCommand.h"
#include "app/cli/ScanCommand.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace korvane::cli {

namespace {

struct TCommand {
    std::string_view Name;
    std::string_view Usage;
    int (*Run)(TCommandArgs args);
};

int RunHelpCommand(TCommandArgs args);

constexpr std::array kCommands{
    TCommand{"help", "help", RunHelpCommand},
    TCommand{"about", "about", RunAboutCommand},
    TCommand{"scan", "scan [--min-size-step 0-5] [--json] PATH", RunScanCommand},
    TCommand{"drives", "drives [--json]", RunDrivesCommand},
    TCommand{"sysinfo", "sysinfo [--json]", RunSysInfoCommand},
    TCommand{"delete", "delete --permanently PATH...", RunDeleteCommand},
};

int RunHelpCommand(TCommandArgs) {
    std::puts("Usage: korvane [COMMAND [ARGS...]]\n"
              "Without a command Korvane opens its window. Commands:");
    for (const auto& command : kCommands) {
        std::printf("  korvane %.*s\n", static_cast<int>(command.Usage.size()),
                    command.Usage.data());
    }
    return 0;
}

const TCommand* FindCommand(std::string_view name) {
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [name](const TCommand& command) { return command.Name == name; });
    return it == kCommands.end() ? nullptr : &*it;
}

} // namespace

bool IsHeadlessCommand(std::string_view name) {
    return FindCommand(name) != nullptr || name == "--help" || name == "-h";
}

int RunHeadlessCommand(TCommandArgs args) {
    if (args.empty()) {
        return RunHelpCommand(args);
    }
    const auto* command = FindCommand(args[0]);
    if (command == nullptr) {
        return RunHelpCommand(args);
    }
    return command->Run(args.subspan(1));
}

} // namespace korvane::cli
