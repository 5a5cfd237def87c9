#pragma once

#include "base/NativeString.h"
#include "platform/FileContent.h"
#include "platform/FolderReader.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace korvane {

// How reading one candidate ended.
enum class TReadOutcome : std::uint8_t {
    Read,
    Changed,    // another object, another length or time, or gone
    Unreadable, // the same file, but it could not be opened or read
    Stopped,    // the search was asked to stop
};

// What every read of one search shares: the stop flag, the progress counters and the hook called
// with each path before it is opened.
struct TReadContext {
    const std::atomic<bool>& Stop;
    std::atomic<std::int64_t>& FilesRead;
    std::atomic<std::int64_t>& BytesRead;
    const std::function<void(const std::filesystem::path&)>& OpenHook;

    bool Stopped() const { return Stop.load(std::memory_order_relaxed); }
    void CountBytes(std::int64_t bytes) const {
        BytesRead.fetch_add(bytes, std::memory_order_relaxed);
    }
    void CountFile() const { FilesRead.fetch_add(1, std::memory_order_relaxed); }
};

// Opens a candidate and checks that it is still the file expected: the same object and length,
// and, once it has been read before (`sameTime`), the same modification time. With `folder` open
// (the folder the path names it in), it is opened there by its name.
TReadOutcome OpenChecked(const TReadContext& context, const TNativeString& path,
                         const platform::TFileState& expected, bool sameTime,
                         platform::TFileContent& file,
                         const platform::TOpenFolder* folder = nullptr);

// The folder part of a path from a listing, without the separator at its end.
TNativeStringView FolderOf(const TNativeString& path);

// Fills the buffer from the file unless it ends first; the bytes read, or -1 when reading failed.
std::int64_t ReadFull(platform::TFileContent& file, char* buffer, std::size_t size);

// After the whole file was read: Read when it is as it was opened and `length` bytes long.
TReadOutcome CheckUnchanged(const platform::TFileContent& file, std::int64_t length);

} // namespace korvane
