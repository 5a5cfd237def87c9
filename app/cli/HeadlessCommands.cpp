#include "app/cli/HeadlessCommands.h"

#include "app/cli/AboutCommand.h"
#include "app/cli/CommandOutput.h"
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
    int (*Run)(TCommandArgs args, std::FILE* out, std::FILE* err);
};

int RunHelpCommand(TCommandArgs args, std::FILE* out, std::FILE* err);

// Deletion prints to the program's own streams.
int RunDelete(TCommandArgs args, std::FILE*, std::FILE*) {
    return RunDeleteCommand(args);
}

constexpr std::array kCommands{
    TCommand{"help", "help", RunHelpCommand},
    TCommand{"about", "about", RunAboutCommand},
    TCommand{"scan", "scan [--min-size-step 0-5] [--json] PATH", RunScanCommand},
    TCommand{"drives", "drives [--json]", RunDrivesCommand},
    TCommand{"sysinfo", "sysinfo [--json]", RunSysInfoCommand},
    TCommand{"delete", "delete --permanently PATH...", RunDelete},
};

int RunHelpCommand(TCommandArgs, std::FILE* out, std::FILE* err) {
    TCommandOutput output(out);
    output.Write("Usage: korvane [COMMAND [ARGS...]]\n"
                 "Without a command Korvane opens its window. Commands:\n");
    for (const auto& command : kCommands) {
        output.Write("  korvane ");
        output.Write(command.Usage);
        output.Write("\n");
    }
    return output.Finish(err, 0);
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
    return RunHeadlessCommand(args, stdout, stderr);
}

int RunHeadlessCommand(TCommandArgs args, std::FILE* out, std::FILE* err) {
    if (args.empty()) {
        return RunHelpCommand(args, out, err);
    }
    const auto* command = FindCommand(args[0]);
    if (command == nullptr) {
        return RunHelpCommand(args, out, err);
    }
    return command->Run(args.subspan(1), out, err);
}

} // namespace korvane::cli
