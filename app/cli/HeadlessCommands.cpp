/*
 * Dispatches headless commands through one constant table of name, usage line and handler. The
 * same table serves lookup and help. FindCommand takes the first entry with a matching name, while
 * HelpText prints every entry's usage. As a result, a command with several forms is listed once
 * per form but always runs one handler. Each handler receives only the arguments after the command
 * name.
 */
#include "app/cli/HeadlessCommands.h"

#include "app/cli/AboutCommand.h"
#include "app/cli/CommandOutput.h"
#include "app/cli/DeleteCommand.h"
#include "app/cli/DrivesCommand.h"
#include "app/cli/DuplicatesCommand.h"
#include "app/cli/FoldersCommand.h"
#include "app/cli/ScanCommand.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace korvane::cli {

namespace {

constexpr int kExitUsage = 2;

// One usage form of a command; entries that share a Name also share Run.
struct TCommand {
    std::string_view Name;
    std::string_view Usage;
    int (*Run)(TCommandArgs args, std::FILE* out, std::FILE* err);
};

// Declared ahead because the table below refers to it before its body.
int RunHelpCommand(TCommandArgs args, std::FILE* out, std::FILE* err);

// The order here is the order of the help text.
constexpr std::array kCommands{
    TCommand{"scan", kScanUsage, RunScanCommand},
    TCommand{"scan", kScanImportUsage, RunScanCommand},
    TCommand{"scan", kScanExportUsage, RunScanCommand},
    TCommand{"scan", kScanTypesUsage, RunScanCommand},
    TCommand{"duplicates", kDuplicatesUsage, RunDuplicatesCommand},
    TCommand{"delete", kDeleteUsage, RunDeleteCommand},
    TCommand{"drives", kDrivesUsage, RunDrivesCommand},
    TCommand{"sysinfo", kSysInfoUsage, RunSysInfoCommand},
    TCommand{"folders", kFoldersUsage, RunFoldersCommand},
    TCommand{"folders", kFoldersMoveUsage, RunFoldersCommand},
    TCommand{"about", kAboutUsage, RunAboutCommand},
    TCommand{"help", "help", RunHelpCommand},
};

std::string HelpText() {
    std::string text = "Usage: korvane [COMMAND [ARGS...]]\n"
                       "Without a command Korvane opens its window. Commands:\n";
    for (const auto& command : kCommands) {
        text += "  korvane ";
        text += command.Usage;
        text += '\n';
    }
    return text;
}

int RunHelpCommand(TCommandArgs, std::FILE* out, std::FILE* err) {
    TCommandOutput output(out);
    output.Write(HelpText());
    return output.Finish(err, 0);
}

// -h and --help are aliases for help. Lookup is exact and case-sensitive.
const TCommand* FindCommand(std::string_view name) {
    if (name == "--help" || name == "-h") {
        name = "help";
    }
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [name](const TCommand& command) { return command.Name == name; });
    return it == kCommands.end() ? nullptr : &*it;
}

} // namespace

bool IsHeadlessCommand(std::string_view name) {
    return FindCommand(name) != nullptr;
}

int RunHeadlessCommand(TCommandArgs args) {
    return RunHeadlessCommand(args, stdout, stderr);
}

int RunHeadlessCommand(TCommandArgs args, std::FILE* out, std::FILE* err) {
    // With no arguments, help is printed and Finish decides the exit code.
    if (args.empty()) {
        return RunHelpCommand(args, out, err);
    }
    const auto* command = FindCommand(args[0]);
    if (command == nullptr) {
        std::fprintf(err, "korvane: unknown command '%s'\n%s", OneLine(args[0]).c_str(),
                     HelpText().c_str());
        return kExitUsage;
    }
    // subspan(1) drops the command name.
    return command->Run(args.subspan(1), out, err);
}

} // namespace korvane::cli
