#include "platform/Drives.h"

#include "platform/windows/VolumeQueries.h"
#include "platform/windows/WinText.h"
#include "system/DriveModel.h"
#include "system/DriveStatus.h"
#include "system/MountTable.h"

#include <windows.h>
#include <chrono>
#include <cwctype>
#include <thread>

namespace korvane {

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

// The disk's vendor and product, joined. A volume device that does not open at once may be
// waking up, so it gets two more tries. Only the Windows drive falls back to the system disk
// itself: for any other volume that disk's model would name the wrong device.
std::string DriveModelOf(wchar_t letter) {
    const std::wstring volume = {L'\\', L'\\', L'.', L'\\', letter, L':'};
    auto answer = TryDevice(volume, 3, false);
    if (!answer && letter == win::WindowsDriveLetter()) {
        answer =
            TryDevice(L"\\\\.\\PhysicalDrive" + std::to_wstring(win::SystemDiskNumber()), 2, true);
    }
    return answer ? JoinVendorProduct(win::AnsiCodePageToUtf8(answer->Vendor),
                                      win::AnsiCodePageToUtf8(answer->Product))
                  : std::string();
}

} // namespace

void GetDriveInfo(const std::filesystem::path& path, TDriveInfo& info) {
    ClearDriveInfo(info);
    const wchar_t letter = DriveLetterOf(path);
    if (letter == 0) {
        return;
    }
    const std::wstring root = {letter, L':', L'\\'};
    TDriveInfo work;
    TDriveKind kind = TDriveKind::Fixed;
    switch (win::DriveTypeOf(letter)) {
    case DRIVE_REMOVABLE:
        kind = TDriveKind::Removable;
        work.Status = GetDriveStatus(root);
        break;
    case DRIVE_FIXED:
        // A disk that cannot say whether it seeks is taken for one that does.
        work.SSD = win::IncursSeekPenalty(letter) == std::optional<bool>(false);
        work.Status = GetDriveStatus(root);
        break;
    case DRIVE_REMOTE:
        kind = TDriveKind::Network;
        break;
    case DRIVE_RAMDISK:
        kind = TDriveKind::RamDisk;
        break;
    default:
        return;
    }
    work.Details = std::string(DriveKindText(kind, work.SSD));
    if (kind == TDriveKind::Removable || kind == TDriveKind::Fixed) {
        work.Model = NormalizeDriveModel(DriveModelOf(letter));
    }

    const win::TCriticalErrorsSilenced silenced;
    const auto space = win::VolumeSpace(letter);
    if (!space || space->Empty) {
        return;
    }
    work.Path = root;
    work.TotalSpace = space->Total;
    work.FreeSpace = space->Free;
    work.IconName = std::string(DriveIconName(kind, work.SSD));
    work.Caption = "(" + win::WideToUtf8(std::wstring{letter, L':'}) + ")";
    if (const auto label = win::VolumeLabel(letter)) {
        work.Caption = win::WideToUtf8(*label) + " " + work.Caption;
    }
    info = std::move(work);
}

std::vector<TDriveInfo> GetDriveList() {
    std::vector<TDriveInfo> drives;
    const DWORD mask = GetLogicalDrives();
    for (int bit = 0; bit < 26; ++bit) {
        if ((mask & (1u << bit)) == 0) {
            continue;
        }
        TDriveInfo info;
        GetDriveInfo(std::wstring{static_cast<wchar_t>(L'a' + bit), L':', L'\\'}, info);
        if (info.TotalSpace > 0) {
            drives.push_back(std::move(info));
        }
    }
    return drives;
}

} // namespace korvane
