#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

namespace korvane::platform {

struct TRegularFileRead {
    enum class TStatus { Read, Missing, NotRegular, TooLarge, Failed };

    TStatus Status = TStatus::Failed;
    // The whole file when it was read.
    std::string Bytes;
    // The system's reason when the file is missing or failed.
    std::error_code Error;
};

// Reads a whole regular file of at most maxSize bytes, following links. Opening never waits and
// nothing is read from what is not a regular file, so a pipe without a writer cannot stall the
// caller and an endless device cannot exhaust its memory; neither can a file that grows while it
// is read.
TRegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxSize);

} // namespace korvane::platform
