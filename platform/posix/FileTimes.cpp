/*
 * Gives a file's birth time in local time, read with statx without following links. Where the file
 * system reports no birth time, it uses the oldest of the access, modification and change times it
 * does report.
 */
#include "platform/FileTimes.h"

#include "platform/LocalClock.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace korvane::platform {

namespace {

// Example: tv_sec 10 and tv_nsec 500000000 give 10.5 seconds after the epoch, cut to the clock's
// own tick.
std::chrono::system_clock::time_point TimeOf(const struct statx_timestamp& stamp) {
    return std::chrono::system_clock::time_point{
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds{stamp.tv_sec} + std::chrono::nanoseconds{stamp.tv_nsec})};
}

} // namespace

std::optional<TLocalTime> FileCreationTime(const std::filesystem::path& path) {
    struct statx info {};
    const unsigned wanted = STATX_BTIME | STATX_ATIME | STATX_MTIME | STATX_CTIME;
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, wanted, &info) != 0) {
        return std::nullopt;
    }
    // The kernel clears any bit in stx_mask for a time this file system does not keep, even when
    // it was asked for.
    if ((info.stx_mask & STATX_BTIME) != 0) {
        return ToLocalTime(TimeOf(info.stx_btime));
    }
    std::optional<std::chrono::system_clock::time_point> oldest;
    const std::pair<unsigned, const struct statx_timestamp*> kept[] = {
        {STATX_ATIME, &info.stx_atime},
        {STATX_MTIME, &info.stx_mtime},
        {STATX_CTIME, &info.stx_ctime},
    };
    for (const auto& [flag, stamp] : kept) {
        if ((info.stx_mask & flag) != 0) {
            const auto time = TimeOf(*stamp);
            // Example: atime 100, mtime 50 and ctime 80 give 50.
            oldest = oldest ? std::min(*oldest, time) : time;
        }
    }
    // Reached only when the mask holds none of the three times.
    if (!oldest) {
        return std::nullopt;
    }
    return ToLocalTime(*oldest);
}

} // namespace korvane::platform
