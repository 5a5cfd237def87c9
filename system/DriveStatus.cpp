#include "system/DriveStatus.h"

#include <map>
#include <mutex>

namespace korvane {

namespace {

struct TStatusCache {
    std::mutex Lock;
    std::map<std::filesystem::path::string_type, std::string> Entries;
};

TStatusCache& StatusCache() {
    static TStatusCache cache;
    return cache;
}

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

std::string GetDriveStatus(const std::filesystem::path& drive) {
    const auto key = CacheKey(drive);
    auto& cache = StatusCache();
    {
        std::lock_guard guard(cache.Lock);
        const auto it = cache.Entries.find(key);
        if (it != cache.Entries.end()) {
            return it->second;
        }
    }
    const auto disk = platform::GetVolumeDisk(drive);
    if (disk.empty()) {
        return {};
    }
    auto status = DiskHealthText(platform::QueryDiskHealth(disk));
    std::lock_guard guard(cache.Lock);
    cache.Entries.emplace(key, status);
    return status;
}

void WarmStatusCache() {
    for (const auto& drive : platform::ListHealthCheckedDrives()) {
        GetDriveStatus(drive);
    }
}

std::string SmartVerdictText(bool supported, bool enabled, bool failing) {
    if (!supported || !enabled) {
        return {};
    }
    return failing ? "Pred Fail" : "OK";
}

std::string DiskHealthText(const platform::TDiskHealth& health) {
    if (health.Smart) {
        return SmartVerdictText(health.Smart->Supported, health.Smart->Enabled,
                                health.Smart->Failing);
    }
    return health.ReportedStatus;
}

} // namespace korvane
