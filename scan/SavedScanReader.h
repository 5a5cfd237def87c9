#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// One entry of a saved scan as the file describes it. Names are the bytes the file holds, which
// on the machine that wrote it need not have been valid text.
struct TSavedEntry {
    std::string Name;
    std::int64_t ApparentSize = 0;
    std::int64_t AllocatedSize = 0;
    std::uint64_t Device = 0;
    bool HasDevice = false;
    std::uint64_t Inode = 0;
    std::uint32_t Links = 1;
    // One of several names of a file: hlnkc, or a link count above 1.
    bool HardLinked = false;
    bool ReadError = false;
    // Neither a folder nor a regular file: a link, a device, a pipe...
    bool NotRegular = false;
    // Left out of the scan that wrote the file (another file system, a pattern...): never counted.
    bool Excluded = false;
};

// Receives a saved scan, entry by entry, in the order of the file: a folder's entries come
// between its opening and its closing.
class ISavedScanSink {
public:
    virtual ~ISavedScanSink() = default;
    virtual void FolderOpened(const TSavedEntry& folder) = 0;
    virtual void ItemRead(const TSavedEntry& item) = 0;
    virtual void FolderClosed() = 0;
};

// What a sink throws to refuse the entry it was handed; the reader reports it at that entry.
struct TSavedScanRefusal {
    std::string Reason;
};

// Where the reader takes the text of a saved scan from, in pieces of any size.
class ISavedScanInput {
public:
    virtual ~ISavedScanInput() = default;
    // Fills up to `capacity` bytes and returns how many; 0 at the end. A failure throws
    // TSavedScanError with the reason.
    virtual std::size_t Read(char* buffer, std::size_t capacity) = 0;
};

// Why a saved scan could not be read, and where in its text.
class TSavedScanError {
public:
    TSavedScanError(std::uint64_t offset, std::string reason)
        : FOffset(offset), FReason(std::move(reason)) {}
    std::uint64_t Offset() const { return FOffset; }
    const std::string& Reason() const { return FReason; }
    // "byte N: reason", the way the user is told.
    std::string Message() const;

private:
    std::uint64_t FOffset;
    std::string FReason;
};

// The bounds that keep a hostile file from taking the reader's memory or stack: no system names a
// file with more bytes than a name may hold here, and no real tree nests deeper. The walk has no
// bound on depth, and chains tens of thousands of folders deep do occur: such an export must read
// back.
inline constexpr std::size_t kSavedNameMaxBytes = 65535;
inline constexpr std::size_t kSavedMaxDepth = 65536;

// Reads a scan in the JSON export format of ncdu (major version 1, which ncdu and gdu write) and
// hands its entries to the sink as it goes, so the text is never held whole. Unknown keys are
// skipped, as the format allows. Throws TSavedScanError on the first fault: the text ends early,
// is not JSON, is of another major version, or holds a name, a depth or a number beyond bounds;
// memory running out on the way is such a fault too. Returns the length of the text.
std::uint64_t ReadSavedScan(ISavedScanInput& input, ISavedScanSink& sink);

inline constexpr const char* kSavedScanOutOfMemoryText =
    "there is not enough memory to hold the saved scan";

} // namespace korvane
