/*
 * Reads a whole regular file into memory within a size limit through TRegularFileStream, and sorts
 * each outcome into a status, keeping the system's error only for missing or failed files.
 */
#include "platform/RegularFile.h"

#include "platform/PathErrors.h"

#include <array>
#include <cerrno>

namespace korvane::platform {

namespace {

using TStatus = TRegularFileRead::TStatus;

// The codes are compared by meaning, so the portable "no such file" code and the two Windows codes
// all count as missing.
bool IsMissing(const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory
#if defined(_WIN32)
           || error == std::error_code(2, std::system_category()) // ERROR_FILE_NOT_FOUND
           || error == std::error_code(3, std::system_category()) // ERROR_PATH_NOT_FOUND
#endif
        ;
}

TRegularFileRead Failure(TStatus status, std::error_code error = {}) {
    TRegularFileRead result;
    result.Status = status;
    result.Error = error;
    return result;
}

} // namespace

TRegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxSize) {
    std::error_code error;
    TRegularFileStream file = TRegularFileStream::Open(path, error);
    if (error == TPathError::NotARegularFile) {
        return Failure(TStatus::NotRegular);
    }
    if (error) {
        return Failure(IsMissing(error) ? TStatus::Missing : TStatus::Failed, error);
    }
    // The size at opening turns a large file away before anything is read.
    if (file.Size() > maxSize) {
        return Failure(TStatus::TooLarge);
    }
    TRegularFileRead result;
    std::array<char, 64 * 1024> chunk{};
    for (;;) {
        // Read answers 0 both at the end and on an error, so the error is tested before the count.
        const auto done = file.Read(chunk.data(), chunk.size(), error);
        if (error) {
            return Failure(TStatus::Failed, error);
        }
        if (done == 0) {
            break;
        }
        result.Bytes.append(chunk.data(), done);
        // This catches a file that grew after it was opened; a file of exactly maxSize bytes is
        // still read, and partial bytes are dropped.
        if (result.Bytes.size() > maxSize) {
            return Failure(TStatus::TooLarge);
        }
    }
    result.Status = TStatus::Read;
    return result;
}

} // namespace korvane::platform
