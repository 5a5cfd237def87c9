#include "platform/FileContent.h"

#include "platform/PathErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace korvane::platform {

namespace {

constexpr off_t kReadAheadWorth = 1 << 20;

std::error_code LastError() {
    return {errno, std::generic_category()};
}

TFileState StateOf(const struct stat& info) {
    return TFileState{
        {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
        static_cast<std::int64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

} // namespace

std::int64_t ModifiedMilliseconds(const TFileState& state) {
    // Floored, so that a time before 1970 does not round up across a second.
    constexpr std::int64_t kPerMillisecond = 1000000;
    const auto whole = state.Modified / kPerMillisecond;
    return state.Modified % kPerMillisecond < 0 ? whole - 1 : whole;
}

TFileContent::~TFileContent() {
    Close();
}

TFileContent::TFileContent(TFileContent&& other) noexcept
    : FFd(std::exchange(other.FFd, -1)), FState(other.FState) {}

TFileContent& TFileContent::operator=(TFileContent&& other) noexcept {
    if (this != &other) {
        Close();
        FFd = std::exchange(other.FFd, -1);
        FState = other.FState;
    }
    return *this;
}

void TFileContent::Close() {
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
}

bool TFileContent::IsOpen() const {
    return FFd >= 0;
}

TFileContent TFileContent::Open(const TNativeString& path, std::error_code& error) {
    return OpenAt(AT_FDCWD, path.c_str(), error);
}

TFileContent TFileContent::OpenIn(const TOpenFolder& folder, TNativeStringView name,
                                  std::error_code& error) {
    return OpenAt(folder.Descriptor(), TNativeString(name).c_str(), error);
}

TFileContent TFileContent::OpenAt(int folder, const char* path, std::error_code& error) {
    error.clear();
    TFileContent content;
    // O_NONBLOCK: a FIFO put where a file was must not make the open wait for a writer. Regular
    // files ignore it.
    content.FFd = ::openat(folder, path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (content.FFd < 0) {
        error = errno == ELOOP ? make_error_code(TPathError::ThroughLink) : LastError();
        return {};
    }
    struct stat info {};
    if (::fstat(content.FFd, &info) != 0) {
        error = LastError();
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        error = TPathError::NotARegularFile;
        return {};
    }
    content.FState = StateOf(info);
    // Large files are read once from start to end; the kernel may read ahead further. Small ones
    // fit its usual read-ahead, and the call would cost more than it saves.
    if (info.st_size > kReadAheadWorth) {
        ::posix_fadvise(content.FFd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    return content;
}

std::error_code TFileContent::ReadState(TFileState& state) const {
    struct stat info {};
    if (::fstat(FFd, &info) != 0) {
        return LastError();
    }
    state = StateOf(info);
    return {};
}

std::size_t TFileContent::Read(char* buffer, std::size_t capacity, std::error_code& error) {
    error.clear();
    for (;;) {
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
