#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace korvane::platform {

// A regular file open for reading, a piece at a time, following links. Opening never waits and
// nothing is read from what is not a regular file, so a pipe without a writer cannot stall the
// caller and an endless device cannot feed it forever.
class TRegularFileStream {
public:
    TRegularFileStream() = default;
    ~TRegularFileStream();
    TRegularFileStream(TRegularFileStream&& other) noexcept;
    TRegularFileStream& operator=(TRegularFileStream&& other) noexcept;
    TRegularFileStream(const TRegularFileStream&) = delete;
    TRegularFileStream& operator=(const TRegularFileStream&) = delete;

    // Empty, with the system's reason or TPathError::NotARegularFile, when the path cannot be
    // opened as a regular file.
    static TRegularFileStream Open(const std::filesystem::path& path, std::error_code& error);

    bool IsOpen() const;
    // The file's size when it was opened; it may grow or shrink while it is read.
    std::uint64_t Size() const { return FSize; }
    // Up to `capacity` bytes; 0 at the end or on an error, which `error` then holds.
    std::size_t Read(char* buffer, std::size_t capacity, std::error_code& error);

private:
    void Close();

#if defined(_WIN32)
    void* FHandle = nullptr;
#else
    int FFd = -1;
#endif
    std::uint64_t FSize = 0;
};

struct TRegularFileRead {
    enum class TStatus { Read, Missing, NotRegular, TooLarge, Failed };

    TStatus Status = TStatus::Failed;
    // The whole file when it was read.
    std::string Bytes;
    // The system's reason when the file is missing or failed.
    std::error_code Error;
};

// Reads a whole regular file of at most maxSize bytes, following links, by the rules of
// TRegularFileStream; neither can a file that grows while it is read exhaust the memory.
TRegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxSize);

} // namespace korvane::platform
