#pragma once

#include "base/NativeString.h"
#include "platform/FolderReader.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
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

// Records are kept in units of the system's name characters, so that a name in a record is a
// native string in place: the replay hands it to the sink without a copy. Other values are
// copied in and out byte by byte.
using TRecordChunk = std::vector<TNativeChar>;
// Names one after the other, each ended by a NUL, which names never hold on either system.
using TNameList = std::vector<TNativeChar>;

// What a chunk takes in memory, and what it holds.
inline std::size_t ReservedBytes(const TRecordChunk& chunk) {
    return chunk.capacity() * sizeof(TNativeChar);
}
inline std::size_t UsedBytes(const TRecordChunk& chunk) {
    return chunk.size() * sizeof(TNativeChar);
}

// One event of a walk as a part records it.
struct TWalkRecord {
    enum class TKind : std::uint8_t {
        Entered,
        Files,
        Left,
        Handed,
        Linked,
        Type,
        Read,
        Entry,
        Skipped
    };
    TKind Kind = TKind::Left;
    TNativeStringView Name;        // Entered, Linked, Type (its extension), Entry, Skipped
    std::int64_t CountedBytes = 0; // Files, Linked, Type
    std::int64_t FilesSeen = 0;    // Files, Type (its counted files)
    TWalkPart* Part = nullptr;     // Handed: that part's events come here
    TItemIdentity Identity;        // Linked
    TEntryStatus Status;           // Read, Entry, Skipped
    bool ListingFailed = false;    // Read
    std::error_code Why;           // Skipped
};

// Appends the record to a chunk of records.
void AppendRecord(TRecordChunk& chunk, const TWalkRecord& record);
// Reads the record at `at`, which must be inside a chunk AppendRecord wrote; returns the next.
const TNativeChar* ReadRecord(const TNativeChar* at, TWalkRecord& record);

// Subfolders of one folder that a walker handed to another thread, and the record that thread
// makes of walking them. The thread that delivers the walk's events replays the record where the
// handing walker would have walked those subfolders itself, so the events keep the order of one
// walk. The record goes over in chunks while the part is walked: the replay follows close behind.
class TWalkPart {
public:
    TWalkPart(TOpenFolder folder, TNameList names)
        : Folder(std::move(folder)), Names(std::move(names)) {}
    TWalkPart(const TWalkPart&) = delete;
    TWalkPart& operator=(const TWalkPart&) = delete;

    // What there is to walk: the folder and the names of its subfolders, taken by whoever walks
    // them.
    TOpenFolder Folder;
    TNameList Names;

    // Recording, on the thread that walks the part.
    //
    // Hands the chunk over and leaves it empty.
    void Publish(TRecordChunk& chunk);
    // Hands over the last chunk: the record is complete, or ended by the error. The part may be
    // gone as soon as this returns.
    void Finish(TRecordChunk& chunk, std::exception_ptr error);
    // True while the replay waits for this part's next chunk.
    bool ReplayWaits() const { return FReplayWaits.load(std::memory_order_relaxed); }
    // True while the replay is at this part: it then never waits for room.
    bool Current() const { return FCurrent.load(std::memory_order_acquire); }

    // Replay, on the thread that delivers the events.
    //
    // Waits for the next chunk and moves it into `chunk`; false once the record is complete and
    // every chunk was taken. Rethrows the error the record ended with.
    bool Take(TRecordChunk& chunk);

private:
    friend class TWalkCrew;
    enum class TState : std::uint8_t { Offered, Taken };

    std::mutex FMutex;
    std::condition_variable FChunkReady;
    std::deque<TRecordChunk> FChunks;
    bool FFinished = false;
    std::exception_ptr FError;
    std::atomic<bool> FReplayWaits{false};
    std::atomic<bool> FCurrent{false};
    // Kept by the crew, under its lock.
    TState FState = TState::Offered;
    std::list<std::unique_ptr<TWalkPart>>::iterator FEntry;
};

} // namespace korvane::platform
