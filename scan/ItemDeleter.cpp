#include "scan/ItemDeleter.h"

#include "common/AppLog.h"
#include "scan/DisplayText.h"

#include <chrono>
#include <exception>
#include <utility>

namespace korvane {

namespace {

constexpr std::chrono::milliseconds kProgressInterval{500};

class TCountingSink final : public platform::IDeletionSink {
public:
    explicit TCountingSink(const TItemDeleter::TProgress& onProgress)
        : FOnProgress(onProgress), FStarted(std::chrono::steady_clock::now()) {}

    void FileTried(bool deleted) override {
        ++FCounters.Total;
        ++(deleted ? FCounters.Success : FCounters.Errors);
        const auto elapsed = std::chrono::steady_clock::now() - FStarted;
        if (elapsed > FLastUpdate + kProgressInterval) {
            if (FOnProgress) {
                FOnProgress(FCounters);
            }
            FLastUpdate = std::chrono::steady_clock::now() - FStarted;
        }
    }

    const TDeleteCounters& Counters() const { return FCounters; }

private:
    const TItemDeleter::TProgress& FOnProgress;
    std::chrono::steady_clock::time_point FStarted;
    std::chrono::steady_clock::duration FLastUpdate{};
    TDeleteCounters FCounters;
};

void LogRefusal(const TCollectedItem& item) {
    try {
        AppLog().WriteLog("Not deleted: " + DisplayText(item.Path) +
                              " names another object than the one collected",
                          TLogLevel::Warnings);
    } catch (const std::exception&) {
        // A log that cannot be written must not stop the deletion.
    }
}

} // namespace

TItemDeleter::TItemDeleter(std::vector<TCollectedItem> items) : FItems(std::move(items)) {}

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
    TCountingSink sink(onProgress);
    try {
        for (const auto& item : FItems) {
            if (platform::DeleteCollectedItem(item.Path, item.Identity, sink) ==
                platform::TItemOutcome::Changed) {
                LogRefusal(item);
            }
        }
    } catch (const std::exception&) {
        // Out of memory while listing a huge folder: the run ends with the counters as they stand.
    }
    return sink.Counters();
}

} // namespace korvane
