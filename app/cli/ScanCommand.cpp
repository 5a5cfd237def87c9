#include "app/cli/ScanCommand.h"

#include "app/cli/CommandOutput.h"
#include "app/cli/CommandRoot.h"
#include "app/cli/Interrupt.h"
#include "app/cli/JsonText.h"
#include "app/cli/TypesCommand.h"
#include "base/FormatSize.h"
#include "base/TextEncoding.h"
#include "platform/Console.h"
#include "platform/NewFile.h"
#include "platform/PathForms.h"
#include "scan/FileSizeLimit.h"
#include "scan/LevelReport.h"
#include "scan/ResultsModel.h"
#include "scan/SavedScan.h"
#include "scan/ScanExport.h"
#include "scan/ScanResult.h"
#include "scan/ScanService.h"
#include "scan/Scanner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace korvane::cli {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);
constexpr auto kProgressInterval = std::chrono::milliseconds(200);
constexpr std::size_t kJsonFlushSize = 1 << 20;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

struct TScanOptions {
    int Step = 0;
    bool Json = false;
    bool Walk = false;
    // Set only by --disk-usage or --apparent-size; the system's default measure otherwise.
    std::optional<platform::TSizeMeasure> Measure;
    std::string_view Path;
    std::optional<std::string_view> Open;
    std::optional<std::string_view> Export;
    std::optional<std::string_view> Import;
    bool Types = false;
};

bool ParseArgs(TCommandArgs args, TScanOptions& options) {
    bool havePath = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto arg = args[i];
        if (arg == "--json") {
            options.Json = true;
        } else if (arg == "--types") {
            options.Types = true;
        } else if (arg == "--walk") {
            options.Walk = true;
        } else if (arg == "--disk-usage" || arg == "--apparent-size") {
            const auto measure = arg == "--disk-usage" ? platform::TSizeMeasure::Allocated
                                                       : platform::TSizeMeasure::Length;
            if (options.Measure && *options.Measure != measure) {
                return false;
            }
            options.Measure = measure;
        } else if (arg == "--open" && i + 1 < args.size()) {
            options.Open = args[++i];
        } else if (arg == "--export" && i + 1 < args.size()) {
            options.Export = args[++i];
        } else if (arg == "--import" && i + 1 < args.size()) {
            options.Import = args[++i];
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
    if (options.Import) {
        return !havePath && !options.Export && !options.Types && !options.Walk;
    }
    // The types are of the whole tree, counted as a scan counts.
    if (options.Types && (options.Open || options.Export)) {
        return false;
    }
    // The export is the whole tree: no level, limit or table of it.
    if (options.Export && (options.Json || options.Open || options.Step != 0 || options.Measure)) {
        return false;
    }
    return havePath;
}

// The folder --open names, relative to the root. Without "." and ".." it cannot lead out of the
// tree; an absolute path must lie inside the root. Empty when open names anything else.
std::optional<std::filesystem::path> OpenedBelow(const std::filesystem::path& root,
                                                 std::string_view open) {
    const auto given = PathFromUtf8(open);
    auto part = given.begin();
    if (given.is_absolute()) {
        for (const auto& rootPart : root) {
            if (part == given.end() || *part != rootPart) {
                return std::nullopt;
            }
            ++part;
        }
    } else if (open.empty() || given.has_root_path()) {
        return std::nullopt;
    }
    std::filesystem::path relative;
    for (; part != given.end(); ++part) {
        if (*part == "." || *part == "..") {
            return std::nullopt;
        }
        if (!part->empty()) {
            relative /= *part;
        }
    }
    return relative;
}

// A live scan's table or a saved scan: both list their folders parents first.
template <typename TFolders>
void WriteJson(TCommandOutput& out, TNativeStringView root, std::int64_t limit,
               platform::TSizeMeasure measure, const TFolders& folders,
               std::string_view method = {}) {
    std::string text = "{\"root\": ";
    AppendJsonNative(text, root);
    text += ", \"limit\": " + std::to_string(limit);
    text += measure == platform::TSizeMeasure::Allocated ? ", \"measure\": \"disk usage\""
                                                         : ", \"measure\": \"length\"";
    if (!method.empty()) {
        text += ", \"method\": \"" + std::string(method) + "\"";
    }
    text += ", \"done\": true, \"folders\": {";
    bool first = true;
    char number[24];
    folders.ForEach([&](const TNativeString& key, std::int64_t bytes) {
        text += first ? "\n  " : ",\n  ";
        first = false;
        AppendJsonNative(text, key);
        text += ": ";
        const auto end = std::to_chars(number, number + sizeof number, bytes).ptr;
        text.append(number, end);
        if (text.size() >= kJsonFlushSize) {
            out.Write(text);
            text.clear();
        }
    });
    text += first ? "}}\n" : "\n}}\n";
    out.Write(text);
}

const char* MethodName(const TScanner& scanner) {
    return scanner.Method() == TScanMethod::VolumeTable ? "mft" : "walk";
}

// The level of the scan root, or of the folder below it given with --open, as the results page
// shows it, then the scan's figures and how it was made.
void WriteResult(TCommandOutput& out, const IScanResult& result, const TNativeString& openKey,
                 const char* made) {
    auto source = result.Source();
    const auto rootKey = platform::path_forms::NativeFolderKey(source.RootPath);
    TResultsModel model;
    model.SetScan(std::move(source));
    if (openKey != rootKey) {
        model.OpenPath(openKey);
    }
    out.Write(LevelReport(model));
    const auto counts = result.Counts();
    char figures[160];
    std::snprintf(figures, sizeof figures,
                  "%lld files in %lld folders; counted files larger than %lld bytes%s; %s\n",
                  static_cast<long long>(counts.Files), static_cast<long long>(counts.Folders + 1),
                  static_cast<long long>(result.FileSizeLimit()),
                  result.Measure() == platform::TSizeMeasure::Allocated ? " on disk" : "", made);
    out.Write(figures);
}

// A saved scan shows as the scan of its folder would, save the drive's figures: the drive it
// was on is not this machine's.
int RunImport(const TScanOptions& options, std::FILE* out, std::FILE* err) {
    const auto file = PathFromUtf8(*options.Import);
    std::shared_ptr<const TSavedScan> scan;
    try {
        scan = TSavedScan::Load(file, FileSizeLimitOfStep(options.Step),
                                options.Measure.value_or(platform::kDefaultSizeMeasure));
    } catch (const TSavedScanError& error) {
        std::fprintf(err, "korvane scan: %s is not a saved scan: %s\n",
                     OneLine(*options.Import).c_str(), OneLine(error.Message()).c_str());
        return kExitUsage;
    } catch (const std::system_error& error) {
        std::fprintf(err, "korvane scan: cannot read %s: %s\n", OneLine(*options.Import).c_str(),
                     error.code().message().c_str());
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        std::fprintf(err, "korvane scan: cannot read %s: %s\n", OneLine(*options.Import).c_str(),
                     kSavedScanOutOfMemoryText);
        return kExitFailed;
    }
    auto openKey = scan->RootPath();
    if (options.Open) {
        const auto below = OpenedBelow(std::filesystem::path(scan->RootPath()), *options.Open);
        openKey = below ? platform::path_forms::NativeFolderKey(
                              std::filesystem::path(scan->RootPath()) / *below)
                        : TNativeString();
        if (openKey.empty() || !scan->FolderSize(openKey)) {
            std::fprintf(err,
                         "korvane scan: --open %s names no folder of the saved scan with counted "
                         "files in it\n",
                         OneLine(*options.Open).c_str());
            return kExitUsage;
        }
    }
    TCommandOutput output(out);
    if (options.Json) {
        WriteJson(output, scan->RootPath(), scan->FileSizeLimit(), scan->Measure(), *scan);
    } else {
        WriteResult(output, *SavedScanResult(scan), openKey, "saved scan");
    }
    return output.Finish(err, 0);
}

// FILE as the export's destination: a pipe, a terminal or a device is written as it is, opened
// without waiting for a reader; a regular file is written new beside it and moved over it once
// the export is whole, so an export that fails leaves the earlier file as it was.
struct TExportFile {
    std::FILE* Stream = nullptr;
    platform::TNewFile File;
    std::filesystem::path Final;
};

std::error_code OpenExportFile(std::string_view target, TExportFile& file) {
    const auto path = PathFromUtf8(target);
    std::error_code error;
    file.Stream = platform::OpenSpecialFileForWriting(path, error);
    if (error || file.Stream != nullptr) {
        return error;
    }
    // A link stays a link: the file it leads to is the one replaced.
    file.Final = path;
    const auto status = std::filesystem::symlink_status(path, error);
    // Nothing under the name is no error: the export makes the file.
    error.clear();
    if (std::filesystem::is_symlink(status)) {
        file.Final = std::filesystem::canonical(path, error);
    }
    if (!error) {
        file.File = platform::TNewFile::CreateBeside(file.Final, error);
    }
    return error;
}

int RunExport(const std::filesystem::path& root, std::string_view target, std::FILE* out,
              std::FILE* err) {
    const auto cannotWrite = [&](const std::error_code& error) {
        std::fprintf(err, "korvane scan: cannot write %s: %s\n", OneLine(target).c_str(),
                     error.message().c_str());
        return kExitFailed;
    };
    TExportFile file;
    file.Stream = out;
    if (target != "-") {
        if (const auto error = OpenExportFile(target, file)) {
            return cannotWrite(error);
        }
    }
    TCommandOutput output(file.Stream != nullptr ? file.Stream : out);
    std::error_code fileError;
    const TInterruptHandler interruptHandler;
    const auto result =
        ExportScan(root, InterruptFlag(), [&output, &file, &fileError](std::string_view text) {
            if (!file.File.IsOpen()) {
                output.Write(text);
                return !output.Failed();
            }
            file.File.Write(text, fileError);
            return !fileError;
        });
    int code = output.Finish(err, 0);
    if (file.Stream != nullptr && file.Stream != out && std::fclose(file.Stream) != 0 &&
        code == 0) {
        code = cannotWrite(std::error_code(errno, std::generic_category()));
    }
    if (file.File.IsOpen()) {
        if (!fileError && result.Status == TExportResult::TStatus::Finished) {
            file.File.MoveTo(file.Final, fileError);
        }
        if (fileError) {
            code = cannotWrite(fileError);
        }
    }
    switch (result.Status) {
    case TExportResult::TStatus::Finished:
        return code;
    case TExportResult::TStatus::Stopped:
        std::fputs("korvane scan: stopped\n", err);
        return kExitInterrupted;
    case TExportResult::TStatus::RootNotEntered:
        std::fprintf(err, "korvane scan: cannot read the folder %s: %s\n",
                     OneLine(PathToUtf8(root)).c_str(), result.RootError.message().c_str());
        return kExitUsage;
    case TExportResult::TStatus::WriteFailed:
        break;
    }
    return kExitFailed;
}

void ShowProgress(std::FILE* err, const TScanProgress& progress) {
    std::fprintf(err, "\r%lld folders, %lld files, %s counted   ",
                 static_cast<long long>(progress.Folders), static_cast<long long>(progress.Files),
                 FormatSize(progress.Bytes).c_str());
    std::fflush(err);
}

} // namespace

int RunScanCommand(TCommandArgs args, std::FILE* out, std::FILE* err) {
    TScanOptions options;
    if (!ParseArgs(args, options)) {
        PrintUsage(err, kScanUsage);
        return kExitUsage;
    }
    if (options.Import) {
        return RunImport(options, out, err);
    }
    const auto root = ResolveRoot(options.Path);
    if (!root.Refusal.empty()) {
        std::fprintf(err, "korvane scan: %s\n", root.Refusal.c_str());
        return kExitUsage;
    }
    if (options.Export) {
        return RunExport(root.Folder, *options.Export, out, err);
    }
    std::filesystem::path opened;
    if (options.Open) {
        auto below = OpenedBelow(root.Folder, *options.Open);
        if (!below) {
            std::fprintf(err,
                         "korvane scan: --open %s names no folder below %s (give one relative "
                         "to it, or an absolute path inside it, without \".\" or \"..\")\n",
                         OneLine(*options.Open).c_str(), OneLine(PathToUtf8(root.Folder)).c_str());
            return kExitUsage;
        }
        opened = std::move(*below);
    }

    const TInterruptHandler interruptHandler;
    const bool showProgress = platform::IsTerminal(err);
    auto nextProgress = std::chrono::steady_clock::now() + kProgressInterval;
    // The same service as the drives page's, with one entry and nothing remembered. The root is
    // its real path by now, so the service's refusal of links on the way cannot apply.
    TScanSettingsInMemory settings(options.Measure.value_or(platform::kDefaultSizeMeasure));
    TScanService service({}, settings);
    service.SetFileSizeLimit(FileSizeLimitOfStep(options.Step));
    const auto* entry = service.Find(service.AddFolders({root.Folder}).Added.at(0));
    service.AllowVolumeTable(!options.Walk);
    service.Scan(entry->Id());
    while (service.Scanning()) {
        if (InterruptFlag().load(std::memory_order_relaxed)) {
            service.Cancel(entry->Id());
            if (showProgress) {
                std::fputs("\n", err);
            }
            std::fputs("korvane scan: stopped\n", err);
            return kExitInterrupted;
        }
        std::this_thread::sleep_for(kPollInterval);
        service.Poll();
        if (showProgress && std::chrono::steady_clock::now() >= nextProgress) {
            ShowProgress(err, entry->Session().Progress());
            nextProgress += kProgressInterval;
        }
    }
    if (showProgress) {
        std::fputs("\r\033[K", err);
    }
    const auto& result = entry->Result();
    if (!result) {
        std::fputs("korvane scan: the scan failed (out of memory, or the folder could not be "
                   "entered any more)\n",
                   err);
        return kExitFailed;
    }
    const auto openKey = platform::path_forms::NativeFolderKey(root.Folder / opened);
    const auto& table = entry->Session().Scanner()->FolderList();
    // The table holds every folder the walk entered and counted something in. Any other name
    // would show a level the totals leave out: a mount point, a link, or a folder never reached.
    if (options.Open && !table.Find(openKey)) {
        std::fprintf(err,
                     "korvane scan: --open %s names no folder the scan counted files in (it is "
                     "missing, a link, another file system, or holds no counted file)\n",
                     OneLine(*options.Open).c_str());
        return kExitUsage;
    }
    if (options.Types) {
        // The scan's own table: the root always has one.
        const auto types = result->Source().Scan->FileTypes(openKey);
        return WriteTypes(root.Folder, {result->FileSizeLimit(), result->Measure()}, options.Json,
                          types.value_or(TFileTypeTotals{}), out, err);
    }
    TCommandOutput output(out);
    if (options.Json) {
        WriteJson(output, root.Folder.native(), result->FileSizeLimit(), result->Measure(), table,
                  MethodName(*entry->Session().Scanner()));
    } else {
        // A scan of a drive's root is labelled with the drive's caption and figures, as on the
        // page.
        char made[48];
        std::snprintf(made, sizeof made, "%.2f s; method %s",
                      std::chrono::duration<double>(*entry->Session().Elapsed()).count(),
                      MethodName(*entry->Session().Scanner()));
        WriteResult(output, *result, openKey, made);
    }
    return output.Finish(err, 0);
}

} // namespace korvane::cli
