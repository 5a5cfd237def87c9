#pragma once

#include <cerrno>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace korvane::platform::posix {

// The error of the system call that just failed.
inline std::error_code LastError() {
    return {errno, std::generic_category()};
}

// A file descriptor that is closed with its owner.
class TFd {
public:
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    // Closing reports the write errors a file system keeps until then.
    std::error_code Close() {
        const int fd = std::exchange(FFd, -1);
        return ::close(fd) == 0 ? std::error_code() : LastError();
    }

private:
    int FFd;
};

} // namespace korvane::platform::posix
