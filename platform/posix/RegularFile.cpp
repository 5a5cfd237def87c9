/*
 * Opens a path for reading only when it names a regular file, then reads from it in pieces. Open
 * checks the type through fstat on the descriptor it opened, so the check and the reads concern
 * the same object. It then turns off non-blocking mode and records the size seen at open. The
 * stream owns its descriptor and closes it in Close, on destruction and on move-assignment.
 */
#include "platform/RegularFile.h"

#include "platform/PathErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace korvane::platform {

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

} // namespace

TRegularFileStream::~TRegularFileStream() {
    Close();
}

// The moved-from stream keeps FSize but holds -1, so it counts as closed and its destructor does
// nothing.
TRegularFileStream::TRegularFileStream(TRegularFileStream&& other) noexcept
    : FFd(std::exchange(other.FFd, -1)), FSize(other.FSize) {}

TRegularFileStream& TRegularFileStream::operator=(TRegularFileStream&& other) noexcept {
    if (this != &other) {
        Close();
        FFd = std::exchange(other.FFd, -1);
        FSize = other.FSize;
    }
    return *this;
}

void TRegularFileStream::Close() {
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
}

bool TRegularFileStream::IsOpen() const {
    return FFd >= 0;
}

TRegularFileStream TRegularFileStream::Open(const std::filesystem::path& path,
                                            std::error_code& error) {
    error.clear();
    TRegularFileStream stream;
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    stream.FFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (stream.FFd < 0) {
        error = LastError();
        return {};
    }
    struct stat info {};
    if (::fstat(stream.FFd, &info) != 0) {
        error = LastError();
        // Returning an empty stream destroys the local one, whose destructor closes the descriptor
        // already opened.
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        error = TPathError::NotARegularFile;
        return {};
    }
    // Once the file is known to be regular, blocking mode is restored, so later reads act as on a
    // descriptor opened without O_NONBLOCK.
    const int flags = ::fcntl(stream.FFd, F_GETFL);
    if (flags < 0 || ::fcntl(stream.FFd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = LastError();
        return {};
    }
    stream.FSize = static_cast<std::uint64_t>(info.st_size);
    return stream;
}

std::size_t TRegularFileStream::Read(char* buffer, std::size_t capacity, std::error_code& error) {
    error.clear();
    for (;;) {
        // Only an interrupted read is retried; a short read is returned as it is, and 0 means end
        // of file or an error, which `error` tells apart.
        const auto done = ::read(FFd, buffer, capacity);
        if (done >= 0) {
            return static_cast<std::size_t>(done);
        }
        if (errno != EINTR) {
            error = LastError();
            return 0;
        }
    }
}

} // namespace korvane::platform
