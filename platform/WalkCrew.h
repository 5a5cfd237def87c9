#pragma once

#include "platform/FileSizeJob.h"
#include "platform/WalkPart.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace korvane::platform {

// The threads that walk parts of one tree beside the thread that delivers its events. A thread
// without work says so; a walker that sees it hands over the remaining subfolders of a folder on
// its way (an offer), which the thread takes, or shares the sizes of a big folder's files. The
// crew owns every part until the replay is done with it, and bounds the records waiting for the
// replay: walkers far ahead of it wait for room.
class TWalkCrew {
public:
    // Starts up to `threads` threads (fewer when the system refuses more), each walking the parts
    // it takes with `walk`, which finishes the part's record. Walkers ahead of the replay wait
    // while the records not yet replayed take more than recordBudget bytes.
    TWalkCrew(std::size_t threads, std::size_t recordBudget, std::function<void(TWalkPart&)> walk);
    // Makes the threads quit after the part they walk and joins them.
    ~TWalkCrew();
    TWalkCrew(const TWalkCrew&) = delete;
    TWalkCrew& operator=(const TWalkCrew&) = delete;

    // Set when the crew is going: walkers stop where they are.
    bool Quitting() const { return FQuit.load(std::memory_order_relaxed); }

    // True when a thread waits for work that no offer meets yet and records have room.
    bool WantsWork() const {
        return FIdle.load(std::memory_order_relaxed) > FOffered.load(std::memory_order_relaxed) &&
               HasRoom();
    }
    // Offers the subfolders `names` of `folder` to the waiting threads.
    TWalkPart& Offer(TOpenFolder folder, TNameList names);
    // Takes back an offer that no thread took yet: its folder comes back in `folder` and the part
    // is gone. False when a thread took it.
    bool TakeBack(TWalkPart& part, TOpenFolder& folder);

    // True when a thread waits for work.
    bool HasIdle() const { return FIdle.load(std::memory_order_relaxed) > 0; }
    // Lets waiting threads read slices of the job until none is left.
    void Share(TFileSizeJob& job);
    // Lets no more threads join the job and waits until those reading a slice are done.
    void Unshare(TFileSizeJob& job);

    // Records not yet replayed, in bytes of chunk capacity.
    void AddRecorded(std::size_t bytes) { FRecorded.fetch_add(bytes, std::memory_order_relaxed); }
    void Replayed(std::size_t bytes);
    // Waits while the records exceed the budget and the replay is not at `part`.
    void WaitForRoom(const TWalkPart& part);
    bool HasRoom() const { return FRecorded.load(std::memory_order_relaxed) < FRecordBudget; }

    // The replay is at the part, or has left it for a part handed within it.
    void Follow(TWalkPart& part, bool current);
    // The replay is done with the part: it goes.
    void Retire(TWalkPart& part);

private:
    void Work();

    std::size_t FRecordBudget;
    std::function<void(TWalkPart&)> FWalk;
    std::mutex FMutex;
    std::condition_variable FWorkReady;
    std::condition_variable FRoomMade;
    std::condition_variable FJobLeft;
    std::vector<TFileSizeJob*> FJobs;
    std::list<std::unique_ptr<TWalkPart>> FParts;
    std::deque<TWalkPart*> FOffers;
    std::atomic<std::size_t> FOffered{0};
    std::atomic<std::size_t> FIdle{0};
    std::atomic<std::size_t> FRecorded{0};
    std::atomic<std::size_t> FWaitingForRoom{0};
    std::atomic<bool> FQuit{false};
    std::vector<std::thread> FThreads;
};

} // namespace korvane::platform
