/*
 * Turns walk records into chunks of native characters and back, and passes those chunks from the
 * thread that walks a part to the thread that replays it. AppendRecord writes one unit for the
 * kind, then the fields that kind uses: names stay in place and end in a NUL, statuses and type
 * counts are stored as variable-length numbers, and other values are copied raw into whole units.
 * ReadRecord reads the same layout in the same order. Publish and Finish queue chunks under the
 * part's lock and wake the replay; Take waits on that queue and rethrows a stored error only after
 * the last chunk is taken.
 */
#include "platform/WalkPart.h"

#include <cstring>
#include <type_traits>

namespace korvane::platform {

namespace {

// The units a value takes in a chunk.
template <typename T>
constexpr std::size_t UnitsOf() {
    // Rounds up to whole units. With 2-byte characters, an 8-byte value takes 4 units and a 1-byte
    // bool takes 1 unit.
    return (sizeof(T) + sizeof(TNativeChar) - 1) / sizeof(TNativeChar);
}

template <typename T>
void AppendValue(TRecordChunk& chunk, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    // The chunk grows by whole units before the copy. When a value does not fill its last unit,
    // the spare bytes keep the zeros that resize wrote.
    const std::size_t at = chunk.size();
    chunk.resize(at + UnitsOf<T>());
    std::memcpy(chunk.data() + at, &value, sizeof value);
}

template <typename T>
const TNativeChar* ReadValue(const TNativeChar* at, T& value) {
    // Trivially copyable, even where member initializers make its construction non-trivial.
    std::memcpy(static_cast<void*>(&value), at, sizeof value);
    // Skips whole units, as AppendValue does, so the next field starts where the writer put it.
    return at + UnitsOf<T>();
}

// Sizes, link counts and identities are mostly small numbers: all bits of a unit but the high one
// carry the number, the high bit saying that more follow. A folder of files then takes about half
// the record.
using TUnit = std::make_unsigned_t<TNativeChar>;
// One bit of each unit is kept as the "more follow" flag. With 8-bit units that leaves 7 number
// bits, so kMore is 128.
constexpr int kNumberBits = 8 * sizeof(TUnit) - 1;
constexpr std::uint64_t kMore = std::uint64_t{1} << kNumberBits;

// Writes the lowest group of bits first. With 7 number bits, 300 becomes the unit (44 | 128) =
// 172, then the unit 2.
void AppendNumber(TRecordChunk& chunk, std::uint64_t value) {
    while (value >= kMore) {
        chunk.push_back(static_cast<TNativeChar>((value & (kMore - 1)) | kMore));
        value >>= kNumberBits;
    }
    chunk.push_back(static_cast<TNativeChar>(value));
}

const TNativeChar* ReadNumber(const TNativeChar* at, std::uint64_t& value) {
    value = 0;
    for (int shift = 0;; shift += kNumberBits) {
        // Casting to the unsigned unit keeps a signed character with its high bit set from
        // spreading ones through the value.
        const std::uint64_t unit = static_cast<TUnit>(*at++);
        // Each group goes back in at its shift. Reading 172 then 2 gives 44 | (2 << 7) = 300, and
        // the unit without the flag ends the number.
        value |= (unit & (kMore - 1)) << shift;
        if ((unit & kMore) == 0) {
            return at;
        }
    }
}

// The kind takes one unit, followed by five variable-length numbers; ReadStatus must read them in
// this order.
void AppendStatus(TRecordChunk& chunk, const TEntryStatus& status) {
    chunk.push_back(static_cast<TNativeChar>(status.Kind));
    AppendNumber(chunk, static_cast<std::uint64_t>(status.Length));
    AppendNumber(chunk, static_cast<std::uint64_t>(status.Allocated));
    AppendNumber(chunk, status.Links);
    AppendNumber(chunk, status.Identity.Device);
    AppendNumber(chunk, status.Identity.Object);
}

const TNativeChar* ReadStatus(const TNativeChar* at, TEntryStatus& status) {
    status.Kind = static_cast<TEntryKind>(*at++);
    std::uint64_t length = 0;
    std::uint64_t allocated = 0;
    at = ReadNumber(ReadNumber(at, length), allocated);
    status.Length = static_cast<std::int64_t>(length);
    status.Allocated = static_cast<std::int64_t>(allocated);
    at = ReadNumber(at, status.Links);
    return ReadNumber(ReadNumber(at, status.Identity.Device), status.Identity.Object);
}

// The terminating NUL lets ReadName point straight into the chunk without copying the name.
void AppendName(TRecordChunk& chunk, TNativeStringView name) {
    chunk.insert(chunk.end(), name.begin(), name.end());
    chunk.push_back(TNativeChar{});
}

const TNativeChar* ReadName(const TNativeChar* at, TNativeStringView& name) {
    // The view's length is measured up to the NUL that AppendName wrote, and the returned position
    // skips that NUL.
    name = TNativeStringView(at);
    return at + name.size() + 1;
}

} // namespace

// The unit for the kind comes first, because ReadRecord picks the layout from it. Files and Linked
// copy their counts raw, while Type packs them as variable-length numbers.
void AppendRecord(TRecordChunk& chunk, const TWalkRecord& record) {
    chunk.push_back(static_cast<TNativeChar>(record.Kind));
    switch (record.Kind) {
    case TWalkRecord::TKind::Entered:
        AppendName(chunk, record.Name);
        break;
    case TWalkRecord::TKind::Files:
        AppendValue(chunk, record.CountedBytes);
        AppendValue(chunk, record.FilesSeen);
        break;
    case TWalkRecord::TKind::Left:
        break;
    case TWalkRecord::TKind::Handed:
        // Only the part's address is stored. The replay uses the same address, so the part must
        // still exist when that record is read.
        AppendValue(chunk, record.Part);
        break;
    case TWalkRecord::TKind::Linked:
        AppendValue(chunk, record.CountedBytes);
        AppendValue(chunk, record.Identity);
        AppendName(chunk, record.Name);
        break;
    case TWalkRecord::TKind::Type:
        AppendNumber(chunk, static_cast<std::uint64_t>(record.CountedBytes));
        AppendNumber(chunk, static_cast<std::uint64_t>(record.FilesSeen));
        AppendName(chunk, record.Name);
        break;
    case TWalkRecord::TKind::Read:
        AppendStatus(chunk, record.Status);
        AppendValue(chunk, record.ListingFailed);
        break;
    case TWalkRecord::TKind::Entry:
        AppendStatus(chunk, record.Status);
        AppendName(chunk, record.Name);
        break;
    case TWalkRecord::TKind::Skipped:
        AppendStatus(chunk, record.Status);
        AppendValue(chunk, record.Why.value());
        // Error categories are objects that live as long as the program.
        AppendValue(chunk, &record.Why.category());
        AppendName(chunk, record.Name);
        break;
    }
}

// Each nested call returns the position after its field, and the inner call runs first, so the
// fields are read in the order they were appended. Fields that the kind does not use keep whatever
// the record held before.
const TNativeChar* ReadRecord(const TNativeChar* at, TWalkRecord& record) {
    record.Kind = static_cast<TWalkRecord::TKind>(*at++);
    switch (record.Kind) {
    case TWalkRecord::TKind::Entered:
        return ReadName(at, record.Name);
    case TWalkRecord::TKind::Files:
        return ReadValue(ReadValue(at, record.CountedBytes), record.FilesSeen);
    case TWalkRecord::TKind::Left:
        return at;
    case TWalkRecord::TKind::Handed:
        return ReadValue(at, record.Part);
    case TWalkRecord::TKind::Linked:
        return ReadName(ReadValue(ReadValue(at, record.CountedBytes), record.Identity),
                        record.Name);
    case TWalkRecord::TKind::Type: {
        std::uint64_t bytes = 0;
        std::uint64_t files = 0;
        at = ReadNumber(ReadNumber(at, bytes), files);
        record.CountedBytes = static_cast<std::int64_t>(bytes);
        record.FilesSeen = static_cast<std::int64_t>(files);
        return ReadName(at, record.Name);
    }
    case TWalkRecord::TKind::Read:
        return ReadValue(ReadStatus(at, record.Status), record.ListingFailed);
    case TWalkRecord::TKind::Entry:
        return ReadName(ReadStatus(at, record.Status), record.Name);
    case TWalkRecord::TKind::Skipped: {
        int value = 0;
        const std::error_category* category = nullptr;
        at = ReadValue(ReadValue(ReadStatus(at, record.Status), value), category);
        // Rebuilds the error from its stored value and the category's address.
        record.Why = std::error_code(value, *category);
        return ReadName(at, record.Name);
    }
    }
    // A kind outside the enumeration reads nothing after its unit.
    return at;
}

void TWalkPart::Publish(TRecordChunk& chunk) {
    {
        const std::lock_guard lock(FMutex);
        // The chunk is moved while the lock is held, because Take pops from the same deque.
        FChunks.push_back(std::move(chunk));
    }
    // Resets the caller's moved-from vector to a known empty state so it can fill the next chunk.
    chunk = {};
    // Can be notified outside the lock because the record is not finished, so the replay cannot
    // free the part yet.
    FChunkReady.notify_one();
}

void TWalkPart::Finish(TRecordChunk& chunk, std::exception_ptr error) {
    // Notified under the lock: once the replay sees the record complete it may free the part.
    const std::lock_guard lock(FMutex);
    // An empty last chunk is not queued, so Take never hands out an empty chunk.
    if (!chunk.empty()) {
        try {
            FChunks.push_back(std::move(chunk));
        } catch (...) {
            // If queuing the chunk fails, that failure replaces the given error. The record still
            // ends, so the replay does not wait forever.
            error = std::current_exception();
        }
    }
    FError = error;
    FFinished = true;
    FChunkReady.notify_one();
}

bool TWalkPart::Take(TRecordChunk& chunk) {
    std::unique_lock lock(FMutex);
    if (FChunks.empty() && !FFinished) {
        // Marks the wait so that walkers see through ReplayWaits that the replay is starved of
        // this part's chunks.
        FReplayWaits.store(true, std::memory_order_relaxed);
        FChunkReady.wait(lock, [this] { return !FChunks.empty() || FFinished; });
        FReplayWaits.store(false, std::memory_order_relaxed);
    }
    // Queued chunks are handed out before any error, so the replay receives every event recorded
    // before the failure.
    if (!FChunks.empty()) {
        chunk = std::move(FChunks.front());
        FChunks.pop_front();
        return true;
    }
    if (FError) {
        std::rethrow_exception(FError);
    }
    return false;
}

} // namespace korvane::platform
