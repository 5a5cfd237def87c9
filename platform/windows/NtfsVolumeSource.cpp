#include "platform/NtfsVolumeSource.h"

#include "platform/windows/VolumeQueries.h"
#include "platform/windows/WinHandle.h"
#include "platform/windows/WinPath.h"

#include <windows.h>
#include <algorithm>
#include <cwctype>
#include <winioctl.h>

namespace korvane::platform {

namespace {

std::wstring WithoutLongPrefix(std::wstring path) {
    if (path.rfind(L"\\\\?\\", 0) == 0) {
        path.erase(0, 4);
    }
    return path;
}

// "\\?\C:\" and "C:\" alike give the letter's device, "\\.\C:"; a folder mounted as a volume
// or a share has no letter of its own and is walked.
std::wstring DeviceOfRoot(const std::wstring& root) {
    const std::wstring rest = WithoutLongPrefix(root);
    if (rest.size() != 3 || !std::iswalpha(rest[0]) || rest[1] != L':' || rest[2] != L'\\') {
        return {};
    }
    return std::wstring(L"\\\\.\\") + rest.substr(0, 2);
}

} // namespace

std::optional<TNtfsVolumeSource> FindNtfsVolumeSource(const std::filesystem::path& folder,
                                                      std::string& why) {
    const std::wstring path = win::LongPath(folder);
    const auto root = win::LocalNtfsVolumeRoot(path);
    if (!root) {
        why = "not on a local NTFS volume";
        return std::nullopt;
    }
    const std::wstring device = DeviceOfRoot(*root);
    if (device.empty()) {
        why = "the volume has no drive letter";
        return std::nullopt;
    }
    // Opening a volume for reading takes an elevated process; the volume's own answer confirms
    // that it is NTFS.
    win::THandle volume(CreateFileW(device.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    if (!volume.IsOpen()) {
        why = "the volume may not be opened by this process (not elevated)";
        return std::nullopt;
    }
    NTFS_VOLUME_DATA_BUFFER data{};
    DWORD returned = 0;
    if (!DeviceIoControl(volume.Get(), FSCTL_GET_NTFS_VOLUME_DATA, nullptr, 0, &data, sizeof(data),
                         &returned, nullptr)) {
        why = "the volume does not answer as NTFS";
        return std::nullopt;
    }
    TNtfsVolumeSource source{device, {}};
    const std::wstring plain = WithoutLongPrefix(path);
    const std::wstring below =
        plain.substr(std::min(plain.size(), WithoutLongPrefix(*root).size()));
    for (const auto& name : std::filesystem::path(below)) {
        if (!name.empty() && name != L"\\") {
            source.Below.emplace_back(name.native().begin(), name.native().end());
        }
    }
    return source;
}

} // namespace korvane::platform
