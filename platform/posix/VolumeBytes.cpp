/*
 * Reads a volume or image file at absolute offsets through one read-only descriptor.
 * OpenVolumeBytes opens it and hints sequential access, and the returned object closes the
 * descriptor when destroyed. Read fills a whole span or fails, and WillRead asks the kernel to
 * prefetch a range.
 */
#include "platform/VolumeBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace korvane::platform {

namespace {

class TFileVolumeBytes final : public IVolumeBytes {
public:
    explicit TFileVolumeBytes(int fd) : FFd(fd) {}
    ~TFileVolumeBytes() override { ::close(FFd); }
    TFileVolumeBytes(const TFileVolumeBytes&) = delete;
    TFileVolumeBytes& operator=(const TFileVolumeBytes&) = delete;

    bool Read(std::uint64_t offset, std::span<std::byte> data) override {
        std::size_t done = 0;
        while (done < data.size()) {
            // pread leaves the shared file offset alone, so each read depends only on its own
            // offset.
            const ssize_t got = ::pread(FFd, data.data() + done, data.size() - done,
                                        static_cast<off_t>(offset + done));
            // A call interrupted by a signal is simply retried.
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // Reaching end of file (0) before the span is full counts as failure, so a partial
            // fill is never reported as success.
            if (got <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

    void WillRead(std::uint64_t offset, std::uint64_t size) override {
        ::posix_fadvise(FFd, static_cast<off_t>(offset), static_cast<off_t>(size),
                        POSIX_FADV_WILLNEED);
    }

private:
    int FFd;
};

} // namespace

std::unique_ptr<IVolumeBytes> OpenVolumeBytes(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    // The table is read from start to end in large pieces.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::make_unique<TFileVolumeBytes>(fd);
}

} // namespace korvane::platform
