#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace korvane::platform {

// A file kept open for appending while other processes may read it but not write it (on POSIX an
// exclusive advisory lock, which a second Korvane honours; on Windows the share mode). Used for
// the log, where a second running instance must fall back to another name.
class TLockedFile {
public:
    enum class TOpenResult { Failed, Created, Opened };

    TLockedFile() = default;
    ~TLockedFile();
    TLockedFile(const TLockedFile&) = delete;
    TLockedFile& operator=(const TLockedFile&) = delete;

    // Opens the file for writing at its end, creating it when missing. Fails, without waiting,
    // when the name is not a regular file (a folder, a pipe, a device), cannot be written, or
    // another writer holds the file.
    TOpenResult Open(const std::filesystem::path& path);
    bool IsOpen() const { return FHandle != kNoHandle; }
    // Size of the open file in bytes, or -1.
    std::int64_t Size() const;
    // Appends the bytes; returns how many were written before an error (size on success).
    std::size_t Append(const void* data, std::size_t size);
    void Close();

private:
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t FHandle = kNoHandle;
};

} // namespace korvane::platform
