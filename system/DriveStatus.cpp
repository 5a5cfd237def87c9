/*
 * Answers the health of the disk under a drive and remembers each answer for the run in one
 * process-wide map guarded by a mutex. On a miss the platform is asked for the volume's disk and
 * then its health, and the verdict is stored. WarmStatusCache fills the map at start through the
 * same path.
 */
#include "system/DriveStatus.h"

#include <map>
#include <mutex>

namespace korvane {

namespace {

struct TStatusCache {
    std::mutex Lock;
    std::map<std::filesystem::path::string_type, TDriveHealth> Entries;
};

TStatusCache& StatusCache() {
    static TStatusCache cache;
    return cache;
}

// On Windows the key is the drive letter alone, upper-cased, so "c:\data" and "C:\" share one
// entry; elsewhere it is the whole native path.
std::filesystem::path::string_type CacheKey(const std::filesystem::path& drive) {
    auto key = drive.native();
#ifdef _WIN32
    if (!key.empty() && key[0] >= L'a' && key[0] <= L'z') {
        key[0] = static_cast<wchar_t>(key[0] - L'a' + L'A');
    }
    key = key.substr(0, 1);
#endif
    return key;
}

} // namespace

TDriveHealth GetDriveStatus(const std::filesystem::path& drive) {
    const auto key = CacheKey(drive);
    auto& cache = StatusCache();
    {
        std::lock_guard guard(cache.Lock);
        const auto it = cache.Entries.find(key);
        if (it != cache.Entries.end()) {
            return it->second;
        }
    }
    // The lock is not held during the platform queries, so two threads may query the same drive;
    // emplace then keeps whichever answer was stored first.
    const auto disk = platform::GetVolumeDisk(drive);
    // The empty answer is not cached, so the next call asks again.
    if (disk.empty()) {
        return {};
    }
    auto status = DiskHealthVerdict(platform::QueryDiskHealth(disk));
    std::lock_guard guard(cache.Lock);
    cache.Entries.emplace(key, status);
    return status;
}

void WarmStatusCache() {
    for (const auto& drive : platform::ListHealthCheckedDrives()) {
        GetDriveStatus(drive);
    }
}

TDriveHealth DiskHealthVerdict(const platform::TDiskHealth& health) {
    if (health.Smart) {
        return SmartVerdict(health.Smart->Supported, health.Smart->Enabled, health.Smart->Failing);
    }
    return ReportedHealth(health.ReportedStatus);
}

} // namespace korvane
