#include "scan/ItemDeleter.h"

#include "common/AppLog.h"
#include "platform/ItemDeletion.h"
#include "platform/ItemTrash.h"
#include "platform/PathErrors.h"
#include "scan/DisplayText.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace korvane {

namespace {

// A tree of read-only files fails file by file; the log names the first ones and counts the rest.
constexpr std::int64_t kMostLoggedFailures = 1000;

void Log(const std::string& line, TLogLevel kind = TLogLevel::Errors) {
    try {
        AppLog().WriteLog(line, kind);
    } catch (const std::exception&) {
        // A log that cannot be written must not stop the deletion.
    }
}

// A path as one line of the log: a name with a line break in it must not start a line of its own.
std::string LogName(const std::filesystem::path& path) {
    auto text = DisplayText(path.native());
    std::replace_if(
        text.begin(), text.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; }, '?');
    return text;
}

class TCountingSink final : public platform::IDeletionSink {
public:
    TCountingSink(TItemDeleter::TSharedCounters& shared, const TItemDeleter::TFailure& onFailure,
                  TDeleteMode mode)
        : FShared(shared), FOnFailure(onFailure),
          FNotDone(mode == TDeleteMode::ToTrash ? "Not moved to trash: " : "Not deleted: ") {}

    void FileDeleted() override {
        FShared.Total.store(++FCounters.Total, std::memory_order_relaxed);
        FShared.Success.store(++FCounters.Success, std::memory_order_release);
    }

    void FileFailed(const std::filesystem::path& path, const std::error_code& reason) override {
        Failed(path, platform::ErrorText(reason));
    }

    void Failed(const std::filesystem::path& path, const std::string& text) {
        if (FCounters.Errors < kMostLoggedFailures) {
            Log(FNotDone + LogName(path) + ": " + text);
        }
        if (FOnFailure) {
            FOnFailure(path, text);
        }
        FShared.Total.store(++FCounters.Total, std::memory_order_relaxed);
        FShared.Errors.store(++FCounters.Errors, std::memory_order_release);
    }

    void FolderLeft(const std::filesystem::path& path, const std::error_code& reason) override {
        Log("Left in place: " + LogName(path) + ": " + platform::ErrorText(reason));
    }

    const TDeleteCounters& Counters() const { return FCounters; }

private:
    TItemDeleter::TSharedCounters& FShared;
    const TItemDeleter::TFailure& FOnFailure;
    TDeleteCounters FCounters;
    std::string FNotDone;
};

// The audit line of an item that went in whole or in part; none when nothing of it went, since
// its failures are named already.
void LogDeleted(const std::filesystem::path& path, const TDeleteCounters& before,
                const TDeleteCounters& after) {
    if (after.Success == before.Success && after.Errors > before.Errors) {
        return;
    }
    Log((after.Errors == before.Errors ? "Deleted: " : "Deleted in part: ") + LogName(path),
        TLogLevel::All);
}

// The reason an item did not move, with the place inside it that the reason is about.
std::string TrashFailureText(const platform::TTrashResult& result) {
    auto text = platform::ErrorText(result.Reason);
    if (!result.Where.empty()) {
        text += ": " + LogName(result.Where);
    }
    return text;
}

} // namespace

TItemDeleter::TItemDeleter(std::vector<TCollectedItem> items, TMissingItems missing,
                           TDeleteMode mode)
    : FItems(std::move(items)), FMissing(missing), FMode(mode) {}

TItemDeleter::~TItemDeleter() {
    if (FWorker.joinable()) {
        FWorker.join();
    }
}

void TItemDeleter::Start() {
    FWorker = std::thread([this] {
        Run();
        FDone.store(true, std::memory_order_release);
    });
}

TDeleteCounters TItemDeleter::Progress() const {
    TDeleteCounters counters;
    counters.Success = FShared.Success.load(std::memory_order_acquire);
    counters.Errors = FShared.Errors.load(std::memory_order_acquire);
    counters.Total = FShared.Total.load(std::memory_order_relaxed);
    return counters;
}

std::optional<TDeleteCounters> TItemDeleter::Finished() const {
    if (!FDone.load(std::memory_order_acquire)) {
        return std::nullopt;
    }
    return Progress();
}

TDeleteCounters TItemDeleter::Run() {
    TCountingSink sink(FShared, FOnFailure, FMode);
    try {
        for (const auto& item : FItems) {
            const std::filesystem::path path(item.Path);
            if (FMode == TDeleteMode::ToTrash) {
                const auto result = platform::TrashCollectedItem(path, item.Identity);
                if (result == platform::TTrashOutcome::Trashed) {
                    Log("Moved to trash: " + LogName(path), TLogLevel::All);
                    sink.FileDeleted();
                } else if (result != platform::TTrashOutcome::Missing ||
                           FMissing == TMissingItems::AreErrors) {
                    sink.Failed(path, TrashFailureText(result));
                }
                continue;
            }
            const auto before = sink.Counters();
            const auto result = platform::DeleteCollectedItem(path, item.Identity, sink);
            if (result.Outcome == platform::TItemOutcome::Done) {
                LogDeleted(path, before, sink.Counters());
                continue;
            }
            if (result.Outcome == platform::TItemOutcome::Missing &&
                FMissing == TMissingItems::Skipped) {
                continue;
            }
            sink.FileFailed(path, result.Reason);
        }
    } catch (const std::exception& error) {
        // Out of memory while listing a huge folder: the run ends with the counters as they stand.
        Log(std::string("Deletion stopped: ") + error.what());
    }
    if (sink.Counters().Errors > kMostLoggedFailures) {
        Log((FMode == TDeleteMode::ToTrash ? "Not moved to trash: " : "Not deleted: ") +
            std::to_string(sink.Counters().Errors - kMostLoggedFailures) + " more");
    }
    return sink.Counters();
}

} // namespace korvane
