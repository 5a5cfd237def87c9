/*
 * Maps drives to Windows disk numbers and reports disk health. GetVolumeDisk turns a drive letter
 * into the decimal number of its first disk, and QueryDiskHealth parses that text back to ask WMI
 * for the disk's status. ListHealthCheckedDrives offers the roots of removable and fixed drives as
 * the ones to check.
 */
#include "platform/DiskHealth.h"

#include "platform/windows/DiskDriveStatus.h"
#include "platform/windows/VolumeQueries.h"

#include <windows.h>
#include <charconv>
#include <cwctype>

namespace korvane::platform {

namespace {

wchar_t LetterOf(const std::filesystem::path& drive) {
    const auto& text = drive.native();
    // Only an ASCII letter counts: the <= 'z' test excludes other alphabetic characters. Only the
    // first character is looked at.
    return !text.empty() && std::iswalpha(text[0]) && text[0] <= L'z'
               ? static_cast<wchar_t>(std::towupper(text[0]))
               : 0;
}

} // namespace

std::string GetVolumeDisk(const std::filesystem::path& drive) {
    const wchar_t letter = LetterOf(drive);
    // -1 stands for no disk, and any negative number yields an empty string.
    const int disk = letter != 0 ? win::VolumeFirstDiskNumber(letter) : -1;
    return disk < 0 ? std::string() : std::to_string(disk);
}

TDiskHealth QueryDiskHealth(const std::string& disk) {
    int number = -1;
    const auto [end, error] = std::from_chars(disk.data(), disk.data() + disk.size(), number);
    // The whole text must be a non-negative decimal: "", "1x" and "-1" all give the default
    // health.
    if (error != std::errc() || end != disk.data() + disk.size() || number < 0) {
        return {};
    }
    return {std::nullopt, win::QueryDiskDriveStatus(number)};
}

std::vector<std::filesystem::path> ListHealthCheckedDrives() {
    std::vector<std::filesystem::path> drives;
    const DWORD mask = GetLogicalDrives();
    // Bit 0 is A and bit 25 is Z; for example, a mask of 0b100 has only C.
    for (int bit = 0; bit < 26; ++bit) {
        const auto letter = static_cast<wchar_t>(L'A' + bit);
        if ((mask & (1u << bit)) == 0) {
            continue;
        }
        const unsigned type = win::DriveTypeOf(letter);
        if (type == DRIVE_REMOVABLE || type == DRIVE_FIXED) {
            drives.emplace_back(std::wstring{letter, L':', L'\\'});
        }
    }
    return drives;
}

} // namespace korvane::platform
