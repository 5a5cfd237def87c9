#include "platform/Drives.h"

#include "platform/windows/VolumeQueries.h"
#include "platform/windows/WinText.h"

#include <windows.h>
#include <chrono>
#include <cwctype>
#include <thread>

namespace korvane::platform {

namespace {

constexpr auto kOpenRetryPause = std::chrono::milliseconds(500);

// The drive letter of a path, after an optional "\\?\" or "\\?\UNC\"; 0 when there is none.
wchar_t DriveLetterOf(const std::filesystem::path& path) {
    std::wstring_view text = path.native();
    for (const std::wstring_view prefix : {L"\\\\?\\UNC\\", L"\\\\?\\"}) {
        if (text.starts_with(prefix)) {
            text.remove_prefix(prefix.size());
            break;
        }
    }
    if (text.empty() || !std::iswalpha(text[0]) || text[0] > L'z') {
        return 0;
    }
    return static_cast<wchar_t>(std::towupper(text[0]));
}

std::optional<win::TVendorProduct> TryDevice(const std::wstring& device, int attempts,
                                             bool pauseFirst) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0 || pauseFirst) {
            std::this_thread::sleep_for(kOpenRetryPause);
        }
        if (auto answer = win::DeviceVendorProduct(device)) {
            return answer;
        }
    }
    return std::nullopt;
}

// A volume device that does not open at once may be waking up, so it gets two more tries. Only
// the Windows drive falls back to the system disk itself: for any other volume that disk's model
// would name the wrong device.
std::optional<win::TVendorProduct> DiskVendorProduct(wchar_t letter) {
    const std::wstring volume = {L'\\', L'\\', L'.', L'\\', letter, L':'};
    auto answer = TryDevice(volume, 3, false);
    if (!answer && letter == win::WindowsDriveLetter()) {
        answer =
            TryDevice(L"\\\\.\\PhysicalDrive" + std::to_wstring(win::SystemDiskNumber()), 2, true);
    }
    return answer;
}

} // namespace

std::optional<TDriveFacts> FindDriveOfPath(const std::filesystem::path& path) {
    const wchar_t letter = DriveLetterOf(path);
    if (letter == 0) {
        return std::nullopt;
    }
    TDriveFacts facts;
    switch (win::DriveTypeOf(letter)) {
    case DRIVE_REMOVABLE:
        facts.Kind = TDriveKind::Removable;
        break;
    case DRIVE_FIXED:
        // A disk that cannot say whether it seeks is taken for one that does.
        facts.SSD = win::IncursSeekPenalty(letter) == std::optional<bool>(false);
        break;
    case DRIVE_REMOTE:
        facts.Kind = TDriveKind::Network;
        break;
    case DRIVE_RAMDISK:
        facts.Kind = TDriveKind::RamDisk;
        break;
    default:
        return std::nullopt;
    }
    if (facts.Kind == TDriveKind::Removable || facts.Kind == TDriveKind::Fixed) {
        if (const auto device = DiskVendorProduct(letter)) {
            facts.Vendor = win::AnsiCodePageToUtf8(device->Vendor);
            facts.Product = win::AnsiCodePageToUtf8(device->Product);
        }
    }

    const win::TCriticalErrorsSilenced silenced;
    const auto space = win::VolumeSpace(letter);
    if (!space || space->Empty) {
        return std::nullopt;
    }
    facts.Root = std::wstring{letter, L':', L'\\'};
    facts.MountPoint = win::WideToUtf8(std::wstring{letter, L':'});
    facts.TotalBytes = space->Total;
    facts.UsedBytes = space->Total - space->Free;
    facts.FreeBytes = space->Free;
    if (const auto label = win::VolumeLabel(letter)) {
        facts.Label = win::WideToUtf8(*label);
    }
    return facts;
}

std::vector<TDriveFacts> ListDrives() {
    std::vector<TDriveFacts> drives;
    const DWORD mask = GetLogicalDrives();
    for (int bit = 0; bit < 26; ++bit) {
        if ((mask & (1u << bit)) == 0) {
            continue;
        }
        auto facts = FindDriveOfPath(std::wstring{static_cast<wchar_t>(L'a' + bit), L':', L'\\'});
        if (facts && facts->TotalBytes > 0) {
            drives.push_back(std::move(*facts));
        }
    }
    return drives;
}

} // namespace korvane::platform
