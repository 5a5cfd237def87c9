#include "platform/RegularFile.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::platform {

namespace {

using TStatus = TRegularFileRead::TStatus;

class TDescriptor {
public:
    explicit TDescriptor(int fd) : FFd(fd) {}
    ~TDescriptor() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    int Get() const { return FFd; }

private:
    int FFd;
};

TRegularFileRead Failure(TStatus status, int error = 0) {
    TRegularFileRead result;
    result.Status = status;
    if (error != 0) {
        result.Error = std::error_code(error, std::generic_category());
    }
    return result;
}

} // namespace

TRegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxSize) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const TDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        return Failure(errno == ENOENT ? TStatus::Missing : TStatus::Failed, errno);
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        return Failure(TStatus::Failed, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return Failure(TStatus::NotRegular);
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maxSize) {
        return Failure(TStatus::TooLarge);
    }
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return Failure(TStatus::Failed, errno);
    }
    TRegularFileRead result;
    std::array<char, 64 * 1024> chunk{};
    for (;;) {
        const auto done = ::read(file.Get(), chunk.data(), chunk.size());
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done < 0) {
            return Failure(TStatus::Failed, errno);
        }
        if (done == 0) {
            break;
        }
        result.Bytes.append(chunk.data(), static_cast<std::size_t>(done));
        if (result.Bytes.size() > maxSize) {
            return Failure(TStatus::TooLarge);
        }
    }
    result.Status = TStatus::Read;
    return result;
}

} // namespace korvane::platform
