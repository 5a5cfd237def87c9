#pragma once

#include "base/NativeString.h"
#include "platform/FolderReader.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace korvane::platform {

class TWalkPart;

// One event of a walk as a part records it.
struct TWalkRecord {
    enum class TKind : std::uint8_t { Entered, Files, Left, Handed, Linked, Read, Entry, Skipped };
    TKind Kind = TKind::Left;
    TNativeStringView Name;        // Entered, Entry, Skipped
    std::int64_t CountedBytes = 0; // Files, Linked
    std::int64_t FilesSeen = 0;    // Files
    TWalkPart* Part = nullptr;     // Handed: that part's events come here
    TItemIdentity Identity;        // Linked
    TEntryStatus Status;           // Read, Entry, Skipped
    bool ListingFailed = false;    // Read
    std::error_code Why;           // Skipped
};

// Appends the record to a chunk of records.
void AppendRecord(std::vector<char>& chunk, const TWalkRecord& record);
// Reads the record at `at`, which must be inside a chunk AppendRecord wrote; returns the next.
const char* ReadRecord(const char* at, TWalkRecord& record);

// Subfolders of one folder that a walker handed to another thread, and the record that thread
// makes of walking them. The thread that delivers the walk's events replays the record where the
// handing walker would have walked those subfolders itself, so the events keep the order of one
// walk. The record goes over in chunks while the part is walked: the replay follows close behind.
class TWalkPart {
public:
    TWalkPart(TOpenFolder folder, std::vector<char> names)
        : Folder(std::move(folder)), Names(std::move(names)) {}
    TWalkPart(const TWalkPart&) = delete;
    TWalkPart& operator=(const TWalkPart&) = delete;

    // What there is to walk: the folder and the NUL-terminated names of its subfolders, taken by
    // whoever walks them.
    TOpenFolder Folder;
    std::vector<char> Names;

    // Recording, on the thread that walks the part.
    //
    // Hands the chunk over and leaves it empty.
    void Publish(std::vector<char>& chunk);
    // Hands over the last chunk: the record is complete, or ended by the error. The part may be
    // gone as soon as this returns.
    void Finish(std::vector<char>& chunk, std::exception_ptr error);
    // True while the replay waits for this part's next chunk.
    bool ReplayWaits() const { return FReplayWaits.load(std::memory_order_relaxed); }
    // True while the replay is at this part: it then never waits for room.
    bool Current() const { return FCurrent.load(std::memory_order_acquire); }

    // Replay, on the thread that delivers the events.
    //
    // Waits for the next chunk and moves it into `chunk`; false once the record is complete and
    // every chunk was taken. Rethrows the error the record ended with.
    bool Take(std::vector<char>& chunk);

private:
    friend class TWalkCrew;
    enum class TState : std::uint8_t { Offered, Taken };

    std::mutex FMutex;
    std::condition_variable FChunkReady;
    std::deque<std::vector<char>> FChunks;
    bool FFinished = false;
    std::exception_ptr FError;
    std::atomic<bool> FReplayWaits{false};
    std::atomic<bool> FCurrent{false};
    // Kept by the crew, under its lock.
    TState FState = TState::Offered;
    std::list<std::unique_ptr<TWalkPart>>::iterator FEntry;
};

} // namespace korvane::platform
