#include "app/cli/ScanCommand.h"

#include "app/cli/JsonText.h"
#include "common/FormatSize.h"
#include "platform/Console.h"
#include "platform/Drives.h"
#include "platform/PathForms.h"
#include "scan/FileSizeLimit.h"
#include "scan/LevelReport.h"
#include "scan/ResultsModel.h"
#include "scan/Scanner.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace korvane::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: korvane scan [--min-size-step 0-5] [--json] [--open SUBFOLDER] PATH";
constexpr auto kPollInterval = std::chrono::milliseconds(10);
constexpr auto kProgressInterval = std::chrono::milliseconds(200);
constexpr std::size_t kJsonFlushSize = 1 << 20;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
    gInterrupted.store(true, std::memory_order_relaxed);
}

// Installs the Ctrl-C handler for the lifetime of one command.
class TInterruptHandler {
public:
    TInterruptHandler() {
        gInterrupted.store(false, std::memory_order_relaxed);
        FPrevious = std::signal(SIGINT, OnInterrupt);
    }
    ~TInterruptHandler() { std::signal(SIGINT, FPrevious); }
    TInterruptHandler(const TInterruptHandler&) = delete;
    TInterruptHandler& operator=(const TInterruptHandler&) = delete;

private:
    void (*FPrevious)(int) = SIG_DFL;
};

struct TScanOptions {
    int Step = 0;
    bool Json = false;
    std::string_view Path;
    std::string_view Open;
};

bool ParseArgs(TCommandArgs args, TScanOptions& options) {
    bool havePath = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto arg = args[i];
        if (arg == "--json") {
            options.Json = true;
        } else if (arg == "--open" && i + 1 < args.size()) {
            options.Open = args[++i];
        } else if (arg == "--min-size-step" && i + 1 < args.size()) {
            const auto value = args[++i];
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), options.Step);
            if (error != std::errc() || end != value.data() + value.size() || options.Step < 0 ||
                options.Step >= kFileSizeLimitSteps) {
                return false;
            }
        } else if (arg == "--" && !havePath && i + 1 < args.size()) {
            options.Path = args[++i];
            havePath = true;
        } else if (!havePath && !arg.empty() && !arg.starts_with('-')) {
            options.Path = arg;
            havePath = true;
        } else {
            return false;
        }
    }
    return havePath;
}

// Why PATH cannot be scanned, or empty when it is a folder.
std::string_view RefusalOf(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (error || !std::filesystem::exists(status)) {
        return "does not exist";
    }
    if (std::filesystem::is_symlink(status)) {
        return "is a symbolic link, and links are not followed";
    }
    if (!std::filesystem::is_directory(status)) {
        return "is not a folder";
    }
    return {};
}

void WriteJson(std::FILE* out, std::string_view path, const TScanner& scanner) {
    std::string text = "{\"root\": ";
    AppendJsonString(text, path);
    text += ", \"limit\": " + std::to_string(scanner.FileSizeLimit());
    text += ", \"done\": true, \"folders\": {";
    bool first = true;
    char number[24];
    scanner.FolderList().ForEach([&](const TNativeString& key, std::int64_t bytes) {
        text += first ? "\n  " : ",\n  ";
        first = false;
        AppendJsonNative(text, key);
        text += ": ";
        const auto end = std::to_chars(number, number + sizeof number, bytes).ptr;
        text.append(number, end);
        if (text.size() >= kJsonFlushSize) {
            std::fwrite(text.data(), 1, text.size(), out);
            text.clear();
        }
    });
    text += first ? "}}\n" : "\n}}\n";
    std::fwrite(text.data(), 1, text.size(), out);
}

// The level of the scan root, or of the folder below it given with --open, as the results page
// shows it, then the scan's figures.
void WriteSummary(std::FILE* out, const TNativeString& rootKey, std::string_view open,
                  const TScanner& scanner, double seconds) {
    const auto& table = scanner.FolderList();
    // A scan of a drive's root is labelled with the drive's caption and figures, as on the page.
    TDriveInfo drive;
    GetDriveInfo(rootKey, drive);
    TResultsModel model;
    model.SetScan({rootKey, [&table](TNativeStringView key) { return table.Find(key); },
                   scanner.FileSizeLimit(), drive.Caption, drive.Path.native(), drive.TotalSpace,
                   drive.FreeSpace});
    if (!open.empty()) {
        model.OpenPath((std::filesystem::path(rootKey) / open).lexically_normal().native());
    }
    const auto report = LevelReport(model);
    std::fwrite(report.data(), 1, report.size(), out);
    const auto progress = scanner.Progress();
    std::fprintf(out, "%lld files in %lld folders; counted files larger than %lld bytes; %.2f s\n",
                 static_cast<long long>(progress.Files),
                 static_cast<long long>(progress.Folders + 1),
                 static_cast<long long>(scanner.FileSizeLimit()), seconds);
}

void ShowProgress(std::FILE* err, const TScanProgress& progress) {
    std::fprintf(err, "\r%lld folders, %lld files, %s counted   ",
                 static_cast<long long>(progress.Folders), static_cast<long long>(progress.Files),
                 FormatSize(progress.Bytes).c_str());
    std::fflush(err);
}

} // namespace

int RunScanCommand(TCommandArgs args) {
    return RunScanCommand(args, stdout, stderr);
}

int RunScanCommand(TCommandArgs args, std::FILE* out, std::FILE* err) {
    TScanOptions options;
    if (!ParseArgs(args, options)) {
        std::fprintf(err, "%.*s\n", static_cast<int>(kUsage.size()), kUsage.data());
        return kExitUsage;
    }
    const std::filesystem::path path(options.Path);
    if (const auto refusal = RefusalOf(path); !refusal.empty()) {
        std::fprintf(err, "korvane scan: %.*s %.*s\n", static_cast<int>(options.Path.size()),
                     options.Path.data(), static_cast<int>(refusal.size()), refusal.data());
        return kExitUsage;
    }

    const TInterruptHandler interruptHandler;
    const bool showProgress = platform::IsTerminal(err);
    const auto started = std::chrono::steady_clock::now();
    auto nextProgress = started + kProgressInterval;
    TScanner scanner;
    scanner.Scan(path, FileSizeLimitOfStep(options.Step));
    while (!scanner.ScanDone()) {
        if (gInterrupted.load(std::memory_order_relaxed)) {
            scanner.Stop();
            scanner.Wait();
            if (showProgress) {
                std::fputs("\n", err);
            }
            std::fputs("korvane scan: stopped\n", err);
            return kExitInterrupted;
        }
        if (scanner.Failed()) {
            std::fputs("korvane scan: the scan failed (out of memory)\n", err);
            return kExitFailed;
        }
        std::this_thread::sleep_for(kPollInterval);
        if (showProgress && std::chrono::steady_clock::now() >= nextProgress) {
            ShowProgress(err, scanner.Progress());
            nextProgress += kProgressInterval;
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    if (showProgress) {
        std::fputs("\r\033[K", err);
    }
    if (options.Json) {
        WriteJson(out, options.Path, scanner);
    } else {
        const auto rootKey =
            path_forms::NativeFolderKey(std::filesystem::absolute(path).lexically_normal());
        WriteSummary(out, rootKey, options.Open, scanner, elapsed.count());
    }
    std::fflush(out);
    return 0;
}

} // namespace korvane::cli
