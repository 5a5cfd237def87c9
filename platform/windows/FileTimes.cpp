#include "platform/FileTimes.h"

#include "platform/LocalClock.h"
#include "platform/windows/WinPath.h"

#include <windows.h>

namespace korvane::platform {

std::optional<TLocalTime> FileCreationTime(const std::filesystem::path& path) {
    // The attributes of a link are its own: the target is not followed.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(win::LongPath(path).c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    const auto ticks = static_cast<std::int64_t>(
        static_cast<std::uint64_t>(data.ftCreationTime.dwHighDateTime) << 32 |
        data.ftCreationTime.dwLowDateTime);
    // 100-nanosecond ticks since 1601-01-01 to milliseconds since 1970-01-01.
    const auto sinceEpoch = std::chrono::milliseconds{(ticks - 116'444'736'000'000'000) / 10'000};
    return ToLocalTime(std::chrono::system_clock::time_point{
        std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch)});
}

} // namespace korvane::platform
