#include "platform/WalkCrew.h"

#include "platform/FileSystemRedirection.h"

#include <algorithm>
#include <system_error>

namespace korvane::platform {

TWalkCrew::TWalkCrew(std::size_t threads, std::size_t recordBudget,
                     std::function<void(TWalkPart&)> walk)
    : FRecordBudget(recordBudget), FWalk(std::move(walk)) {
    FThreads.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) {
        try {
            FThreads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // The walk goes on with the threads it got.
            break;
        }
    }
}

TWalkCrew::~TWalkCrew() {
    {
        const std::lock_guard lock(FMutex);
        FQuit.store(true, std::memory_order_relaxed);
    }
    FWorkReady.notify_all();
    FRoomMade.notify_all();
    for (auto& thread : FThreads) {
        thread.join();
    }
}

TWalkPart& TWalkCrew::Offer(TOpenFolder folder, TNameList names) {
    auto part = std::make_unique<TWalkPart>(std::move(folder), std::move(names));
    TWalkPart& offered = *part;
    {
        const std::lock_guard lock(FMutex);
        FOffers.push_back(&offered);
        FParts.push_back(std::move(part));
        offered.FEntry = std::prev(FParts.end());
        FOffered.fetch_add(1, std::memory_order_relaxed);
    }
    FWorkReady.notify_one();
    return offered;
}

bool TWalkCrew::TakeBack(TWalkPart& part, TOpenFolder& folder) {
    const std::lock_guard lock(FMutex);
    if (part.FState != TWalkPart::TState::Offered) {
        return false;
    }
    FOffers.erase(std::find(FOffers.begin(), FOffers.end(), &part));
    FOffered.fetch_sub(1, std::memory_order_relaxed);
    folder = std::move(part.Folder);
    FParts.erase(part.FEntry);
    return true;
}

// The count of waiting walkers and the records are both sequentially consistent: either the
// walker that starts to wait sees the room made, or the replay sees the walker waiting.
void TWalkCrew::Replayed(std::size_t bytes) {
    FRecorded.fetch_sub(bytes);
    if (FWaitingForRoom.load() > 0 && FRecorded.load() < FRecordBudget) {
        // Taken so that a walker between its check and its wait does not miss the notice.
        { const std::lock_guard lock(FMutex); }
        FRoomMade.notify_all();
    }
}

void TWalkCrew::WaitForRoom(const TWalkPart& part) {
    std::unique_lock lock(FMutex);
    FWaitingForRoom.fetch_add(1);
    FRoomMade.wait(
        lock, [&] { return FRecorded.load() < FRecordBudget || part.Current() || Quitting(); });
    FWaitingForRoom.fetch_sub(1);
}

void TWalkCrew::Follow(TWalkPart& part, bool current) {
    {
        const std::lock_guard lock(FMutex);
        part.FCurrent.store(current, std::memory_order_release);
    }
    if (current && FWaitingForRoom.load(std::memory_order_relaxed) > 0) {
        FRoomMade.notify_all();
    }
}

void TWalkCrew::Retire(TWalkPart& part) {
    const std::lock_guard lock(FMutex);
    FParts.erase(part.FEntry);
}

void TWalkCrew::Share(TFileSizeJob& job) {
    {
        const std::lock_guard lock(FMutex);
        FJobs.push_back(&job);
    }
    FWorkReady.notify_all();
}

void TWalkCrew::Unshare(TFileSizeJob& job) {
    std::unique_lock lock(FMutex);
    if (const auto it = std::find(FJobs.begin(), FJobs.end(), &job); it != FJobs.end()) {
        FJobs.erase(it);
    }
    FJobLeft.wait(lock, [&] { return job.Helpers == 0; });
}

void TWalkCrew::Work() {
    // Each thread of a walk sees the folders as they are on disk, as the one that delivers does.
    const TRedirectionGuard redirection;
    std::unique_lock lock(FMutex);
    for (;;) {
        FIdle.fetch_add(1, std::memory_order_relaxed);
        FWorkReady.wait(lock, [this] { return !FJobs.empty() || !FOffers.empty() || Quitting(); });
        FIdle.fetch_sub(1, std::memory_order_relaxed);
        if (Quitting()) {
            return;
        }
        // A walker waits for its file sizes: they come before new parts.
        if (!FJobs.empty()) {
            TFileSizeJob& job = *FJobs.front();
            ++job.Helpers;
            lock.unlock();
            while (job.ReadSlice()) {
            }
            lock.lock();
            if (const auto it = std::find(FJobs.begin(), FJobs.end(), &job); it != FJobs.end()) {
                FJobs.erase(it);
            }
            if (--job.Helpers == 0) {
                FJobLeft.notify_all();
            }
            continue;
        }
        TWalkPart& part = *FOffers.front();
        FOffers.pop_front();
        FOffered.fetch_sub(1, std::memory_order_relaxed);
        part.FState = TWalkPart::TState::Taken;
        lock.unlock();
        FWalk(part);
        lock.lock();
    }
}

} // namespace korvane::platform
