/*
 * Runs the delete command: it parses the mode and --json, turns each path into an item with its
 * identity read now, hands all of them to TItemDeleter and prints the counters on out. Each
 * failure is written to err from the deleter's failure handler as it happens and, with --json,
 * also collected for the JSON object. The day's log is initialised before the deletion and
 * committed after it; a log write error is printed but leaves the exit code alone.
 */
#include "app/cli/DeleteCommand.h"

#include "app/cli/CommandOutput.h"
#include "app/cli/JsonText.h"
#include "base/TextEncoding.h"
#include "common/AppLog.h"
#include "platform/ItemIdentity.h"
#include "scan/DisplayText.h"
#include "scan/ItemDeleter.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane::cli {

namespace {

struct TDeleteOptions {
    TDeleteMode Mode = TDeleteMode::Permanently;
    bool Json = false;
    TCommandArgs Paths;
};

// The mode and --json, each once and in any order, before the paths. An option given twice is
// a mistake, never a path to delete.
std::optional<TDeleteOptions> ParseOptions(TCommandArgs args) {
    TDeleteOptions options;
    // Records that a mode was given: a mode is required, --json is not.
    bool moded = false;
    std::size_t used = 0;
    for (; used < args.size(); ++used) {
        const auto arg = args[used];
        const bool mode = arg == "--permanently" || arg == "--trash";
        if (arg != "--json" && !mode) {
            // The first argument that is not one of the three options ends the options, so a later
            // "--json" is taken as a path.
            break;
        }
        // A second mode flag, even the other one, or a second --json makes the whole command line
        // invalid.
        if (mode ? moded : options.Json) {
            return std::nullopt;
        }
        if (mode) {
            moded = true;
            options.Mode = arg == "--trash" ? TDeleteMode::ToTrash : TDeleteMode::Permanently;
        } else {
            options.Json = true;
        }
    }
    options.Paths = args.subspan(used);
    // For example "delete --json a" (no mode) and "delete --trash" (no path) both give the usage
    // message and exit code 2.
    if (!moded || options.Paths.empty()) {
        return std::nullopt;
    }
    return options;
}

struct TFailure {
    std::filesystem::path Path;
    std::string Reason;
};

std::string Json(const TDeleteOptions& options, const TDeleteCounters& counters,
                 const std::vector<TFailure>& failures) {
    // The mode decides both the "mode" value and whether the success count is named "moved" or
    // "deleted".
    const bool trash = options.Mode == TDeleteMode::ToTrash;
    std::string text = std::string("{\"mode\": ") + (trash ? "\"trash\"" : "\"permanently\"") +
                       ", \"total\": " + std::to_string(counters.Total) +
                       (trash ? ", \"moved\": " : ", \"deleted\": ") +
                       std::to_string(counters.Success) +
                       ", \"errors\": " + std::to_string(counters.Errors) + ", \"failures\": [";
    for (std::size_t i = 0; i < failures.size(); ++i) {
        // Each failure object goes on its own line, indented two spaces.
        text += i != 0 ? ",\n  {\"path\": " : "\n  {\"path\": ";
        AppendJsonNative(text, failures[i].Path.native());
        text += ", \"reason\": ";
        AppendJsonString(text, failures[i].Reason);
        text += "}";
    }
    // No failures gives "[]}" on the same line; otherwise the closing bracket gets a line of its
    // own.
    return text + (failures.empty() ? "]}\n" : "\n]}\n");
}

} // namespace

int RunDeleteCommand(TCommandArgs args, std::FILE* out, std::FILE* err) {
    const auto options = ParseOptions(args);
    if (!options) {
        PrintUsage(err, kDeleteUsage);
        return 2;
    }
    const bool trash = options->Mode == TDeleteMode::ToTrash;
    // The day's log keeps what went, as it does for the delete dialog.
    AppLog().Initialize("Korvane", "kvx", {}, 7, TLogLevel::All);
    std::vector<TCollectedItem> items;
    for (const auto arg : options->Paths) {
        const auto path = PathFromUtf8(arg);
        // The identity is read here, before the deleter runs.
        items.push_back({path.native(), 0, false, platform::ReadItemIdentity(path)});
    }
    // Missing paths count as errors, so a mistyped path makes the command exit 1.
    TItemDeleter deleter(std::move(items), TItemDeleter::TMissingItems::AreErrors, options->Mode);
    std::vector<TFailure> failures;
    deleter.SetFailureHandler([&](const std::filesystem::path& path, const std::string& reason) {
        std::fprintf(err, "korvane: %s: %s: %s\n", trash ? "not moved to trash" : "not deleted",
                     OneLine(DisplayText(path.native())).c_str(), reason.c_str());
        // Failures are kept only for --json; the plain output names them on err alone.
        if (options->Json) {
            failures.push_back({path, reason});
        }
    });
    const auto counters = deleter.Run();
    try {
        AppLog().Commit();
    } catch (const ELogWriteError& error) {
        std::fprintf(err, "korvane: %s\n", error.what());
    }
    TCommandOutput output(out);
    if (options->Json) {
        output.Write(Json(*options, counters, failures));
    } else {
        output.Write((trash ? "Total items: " : "Total files: ") + std::to_string(counters.Total) +
                     (trash ? "\nMoved to trash: " : "\nDeleted successfully: ") +
                     std::to_string(counters.Success) +
                     "\nErrors: " + std::to_string(counters.Errors) + "\n");
    }
    // Exit 1 when any item was left; a failed write of the counters also gives 1 through Finish.
    return output.Finish(err, counters.Errors == 0 ? 0 : 1);
}

} // namespace korvane::cli
