/*
 * Runs the duplicates command: it parses the options, resolves the folder with ResolveRoot, then
 * lists and compares the files on a worker thread while the calling thread waits and, when err is
 * a terminal, redraws a progress line. The interrupt flag from InterruptFlag is passed to both the
 * listing and the finder, and a stopped search exits with 130. The report is written as text or
 * JSON through TCommandOutput, and the writers stop after the first group whose write failed.
 */
#include "app/cli/DuplicatesCommand.h"

#include "app/cli/CommandOutput.h"
#include "app/cli/CommandRoot.h"
#include "app/cli/Interrupt.h"
#include "app/cli/JsonText.h"
#include "base/FormatSize.h"
#include "base/TextEncoding.h"
#include "duplicates/DuplicateFinder.h"
#include "duplicates/FileListing.h"
#include "platform/Console.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <thread>

namespace korvane::cli {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);
constexpr auto kProgressInterval = std::chrono::milliseconds(200);
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

struct TDuplicatesOptions {
    // By default empty files are left out.
    std::int64_t MinSize = 1;
    bool Json = false;
    std::string_view Path;
};

bool ParseArgs(TCommandArgs args, TDuplicatesOptions& options) {
    bool havePath = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto arg = args[i];
        if (arg == "--json") {
            options.Json = true;
        } else if (arg == "--min-size" && i + 1 < args.size()) {
            const auto value = args[++i];
            const auto end = value.data() + value.size();
            const auto [stop, error] = std::from_chars(value.data(), end, options.MinSize);
            // The whole value must be a non-negative decimal number: "10k", "" and "-1" are all
            // refused, while "0" is accepted.
            if (error != std::errc{} || stop != end || options.MinSize < 0) {
                return false;
            }
        } else if (!havePath && !arg.starts_with("-")) {
            options.Path = arg;
            havePath = true;
        } else {
            return false;
        }
    }
    return havePath;
}

std::string Summary(const TDuplicateReport& report) {
    std::int64_t wasted = 0;
    for (const auto& group : report.Groups) {
        wasted += group.Wasted();
    }
    std::string text = std::to_string(report.Groups.size()) + " groups of equal files, " +
                       FormatSize(wasted) + " in extra copies (" +
                       std::to_string(report.Candidates) + " files compared";
    // The counts of left-out files are mentioned only when not zero.
    if (report.Changed > 0) {
        text += ", " + std::to_string(report.Changed) + " left out as they changed";
    }
    if (report.Unreadable > 0) {
        text += ", " + std::to_string(report.Unreadable) + " left out as unreadable";
    }
    return text + ")\n";
}

void WriteText(TCommandOutput& output, const TDuplicateReport& report) {
    output.Write(Summary(report));
    for (const auto& group : report.Groups) {
        output.Write("\n" + FormatSize(group.Wasted()) + " in " +
                     std::to_string(group.Copies.size()) + " copies of " +
                     FormatSize(group.Length) + ":\n");
        for (const auto& copy : group.Copies) {
            output.Write("  " + OneLine(PathToUtf8(copy.Path)) + "\n");
        }
        // Stops after the group whose write failed; TCommandOutput would drop the rest anyway.
        if (output.Failed()) {
            return;
        }
    }
}

void WriteJson(TCommandOutput& output, const std::filesystem::path& root, std::int64_t minSize,
               const TDuplicateReport& report) {
    std::string text = "{\"root\": ";
    AppendJsonNative(text, root.native());
    text += ", \"minSize\": " + std::to_string(minSize) +
            ", \"candidates\": " + std::to_string(report.Candidates) +
            ", \"hardLinks\": " + std::to_string(report.HardLinks) +
            ", \"changed\": " + std::to_string(report.Changed) +
            ", \"unreadable\": " + std::to_string(report.Unreadable) + ", \"groups\": [";
    bool firstGroup = true;
    for (const auto& group : report.Groups) {
        // The text is written and cleared after each group, so only one group's text is held at a
        // time.
        text += firstGroup ? "\n" : ",\n";
        firstGroup = false;
        text += "  {\"size\": " + std::to_string(group.Length) +
                ", \"wasted\": " + std::to_string(group.Wasted()) + ", \"copies\": [";
        bool firstCopy = true;
        for (const auto& copy : group.Copies) {
            text += firstCopy ? "" : ", ";
            firstCopy = false;
            AppendJsonNative(text, copy.Path);
        }
        text += "]}";
        output.Write(text);
        text.clear();
        if (output.Failed()) {
            return;
        }
    }
    // With no groups, text still holds the whole header, so the object is written in one piece
    // here.
    output.Write(text + "]}\n");
}

void ShowProgress(std::FILE* err, const TDuplicateProgress& progress) {
    // The carriage return redraws the same line; the trailing spaces cover what is left of a
    // longer earlier line.
    std::fprintf(err, "\r%lld of %lld files, %s of %s read   ",
                 static_cast<long long>(progress.FilesRead),
                 static_cast<long long>(progress.FilesToRead),
                 FormatSize(progress.BytesRead).c_str(), FormatSize(progress.BytesToRead).c_str());
    std::fflush(err);
}

} // namespace

int RunDuplicatesCommand(TCommandArgs args, std::FILE* out, std::FILE* err) {
    TDuplicatesOptions options;
    if (!ParseArgs(args, options)) {
        PrintUsage(err, kDuplicatesUsage);
        return kExitUsage;
    }
    const auto root = ResolveRoot(options.Path);
    if (!root.Refusal.empty()) {
        std::fprintf(err, "korvane duplicates: %s\n", root.Refusal.c_str());
        // A folder that cannot be scanned exits with 2, as a bad command line does.
        return kExitUsage;
    }
    const TInterruptHandler interruptHandler;
    const bool showProgress = platform::IsTerminal(err);
    std::optional<TDuplicateReport> report;
    bool failed = false;
    TDuplicateFinder finder;
    // Set by the worker once the report is there; the release makes the report visible.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        try {
            auto list =
                ListFiles(root.Folder, std::max<std::int64_t>(options.MinSize, 1), InterruptFlag());
            // If the listing was interrupted, report stays empty and the command later exits with
            // 130.
            if (!list.Stopped) {
                report = finder.Find(std::move(list.Files), InterruptFlag());
            }
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        done.store(true, std::memory_order_release);
    });
    auto nextProgress = std::chrono::steady_clock::now() + kProgressInterval;
    // The calling thread only sleeps and polls; the progress is read from the finder while the
    // worker is still running.
    while (!done.load(std::memory_order_acquire)) {
        std::this_thread::sleep_for(kPollInterval);
        if (showProgress && std::chrono::steady_clock::now() >= nextProgress) {
            ShowProgress(err, finder.Progress());
            // Advancing by the interval rather than from now keeps the redraws at a steady rate.
            nextProgress += kProgressInterval;
        }
    }
    worker.join();
    if (showProgress) {
        // A carriage return and the erase-to-end-of-line sequence clear the progress line before
        // any message.
        std::fputs("\r\033[K", err);
    }
    if (failed) {
        std::fputs("korvane duplicates: the search failed (out of memory)\n", err);
        return kExitFailed;
    }
    // An empty report means the listing stopped; a report marked Stopped means the comparison did.
    if (!report || report->Stopped) {
        std::fputs("korvane duplicates: stopped\n", err);
        return kExitInterrupted;
    }
    TCommandOutput output(out);
    if (options.Json) {
        WriteJson(output, root.Folder, options.MinSize, *report);
    } else {
        WriteText(output, *report);
    }
    // Exit 0 when the whole report was written, 1 when a write failed.
    return output.Finish(err, 0);
}

} // namespace korvane::cli
