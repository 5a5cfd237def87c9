#include "scan/ItemDeleter.h"

#include "common/AppLog.h"
#include "platform/ItemDeletion.h"
#include "platform/PathErrors.h"
#include "scan/DisplayText.h"

#include <chrono>
#include <exception>
#include <utility>

namespace korvane {

namespace {

constexpr std::chrono::milliseconds kProgressInterval{500};
// A tree of read-only files fails file by file; the log names the first ones and counts the rest.
constexpr std::int64_t kMostLoggedFailures = 1000;

void Log(const std::string& line) {
    try {
        AppLog().WriteLog(line, TLogLevel::Errors);
    } catch (const std::exception&) {
        // A log that cannot be written must not stop the deletion.
    }
}

class TCountingSink final : public platform::IDeletionSink {
public:
    TCountingSink(const TItemDeleter::TProgress& onProgress,
                  const TItemDeleter::TFailure& onFailure)
        : FOnProgress(onProgress), FOnFailure(onFailure),
          FStarted(std::chrono::steady_clock::now()) {}

    void FileDeleted() override {
        ++FCounters.Total;
        ++FCounters.Success;
        Tick();
    }

    void FileFailed(const std::filesystem::path& path, const std::error_code& reason) override {
        const auto text = platform::ErrorText(reason);
        if (FCounters.Errors < kMostLoggedFailures) {
            Log("Not deleted: " + DisplayText(path.native()) + ": " + text);
        }
        if (FOnFailure) {
            FOnFailure(path, text);
        }
        ++FCounters.Total;
        ++FCounters.Errors;
        Tick();
    }

    void FolderLeft(const std::filesystem::path& path, const std::error_code& reason) override {
        Log("Left in place: " + DisplayText(path.native()) + ": " + platform::ErrorText(reason));
    }

    const TDeleteCounters& Counters() const { return FCounters; }

private:
    void Tick() {
        const auto elapsed = std::chrono::steady_clock::now() - FStarted;
        if (elapsed > FLastUpdate + kProgressInterval) {
            if (FOnProgress) {
                FOnProgress(FCounters);
            }
            FLastUpdate = std::chrono::steady_clock::now() - FStarted;
        }
    }

    const TItemDeleter::TProgress& FOnProgress;
    const TItemDeleter::TFailure& FOnFailure;
    std::chrono::steady_clock::time_point FStarted;
    std::chrono::steady_clock::duration FLastUpdate{};
    TDeleteCounters FCounters;
};

} // namespace

TItemDeleter::TItemDeleter(std::vector<TCollectedItem> items, TMissingItems missing)
    : FItems(std::move(items)), FMissing(missing) {}

TItemDeleter::~TItemDeleter() {
    if (FWorker.joinable()) {
        FWorker.join();
    }
}

void TItemDeleter::Start(TProgress onProgress, TProgress onFinished) {
    FWorker =
        std::thread([this, onProgress = std::move(onProgress), onFinished = std::move(onFinished)] {
            const auto counters = Run(onProgress);
            if (onFinished) {
                onFinished(counters);
            }
        });
}

TDeleteCounters TItemDeleter::Run(const TProgress& onProgress) {
    TCountingSink sink(onProgress, FOnFailure);
    try {
        for (const auto& item : FItems) {
            const std::filesystem::path path(item.Path);
            const auto result = platform::DeleteCollectedItem(path, item.Identity, sink);
            if (result.Outcome == platform::TItemOutcome::Done ||
                (result.Outcome == platform::TItemOutcome::Missing &&
                 FMissing == TMissingItems::Skipped)) {
                continue;
            }
            sink.FileFailed(path, result.Reason);
        }
    } catch (const std::exception& error) {
        // Out of memory while listing a huge folder: the run ends with the counters as they stand.
        Log(std::string("Deletion stopped: ") + error.what());
    }
    if (sink.Counters().Errors > kMostLoggedFailures) {
        Log("Not deleted: " + std::to_string(sink.Counters().Errors - kMostLoggedFailures) +
            " more");
    }
    return sink.Counters();
}

} // namespace korvane
