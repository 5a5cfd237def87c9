/*
 * Answers Win32 queries about one volume or disk: drive type, NTFS root, space, label, seek
 * penalty, device vendor and product, and disk numbers. The volume and disk queries open a device
 * handle, send one DeviceIoControl request and read the answer from the returned buffer, and a
 * failure becomes nullopt, -1 or 0 as each function declares. TCriticalErrorsSilenced changes the
 * thread's error mode for its own lifetime.
 */
#include "platform/windows/VolumeQueries.h"

#include "platform/windows/WinHandle.h"

#include <windows.h>
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <vector>
#include <winioctl.h>

namespace korvane::platform::win {

namespace {

// A volume or disk device, opened for queries only.
THandle OpenDevice(const std::wstring& path, DWORD access = 0) {
    return THandle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
}

std::wstring RootOf(wchar_t letter) {
    return {letter, L':', L'\\'};
}
std::wstring VolumeDeviceOf(wchar_t letter) {
    return {L'\\', L'\\', L'.', L'\\', letter, L':'};
}

// The zero-terminated single-byte text at the offset, or empty when the offset is 0 or outside.
std::string TextAt(const std::vector<std::uint8_t>& buffer, DWORD returned, DWORD offset) {
    // Offset 0 means the device did not supply the text. For example, a vendor offset of 100 in a
    // 120-byte answer yields the bytes from 100 up to the first zero, or up to byte 120 if there
    // is none.
    if (offset == 0 || offset >= returned) {
        return {};
    }
    const auto* begin = reinterpret_cast<const char*>(buffer.data()) + offset;
    const auto* end = reinterpret_cast<const char*>(buffer.data()) + returned;
    const auto* zero = static_cast<const char*>(std::memchr(begin, 0, end - begin));
    return std::string(begin, zero != nullptr ? zero : end);
}

} // namespace

unsigned DriveTypeOf(wchar_t letter) {
    return GetDriveTypeW(RootOf(letter).c_str());
}

std::optional<std::wstring> LocalNtfsVolumeRoot(const std::wstring& path) {
    wchar_t root[MAX_PATH + 1] = {};
    if (!GetVolumePathNameW(path.c_str(), root, MAX_PATH)) {
        return std::nullopt;
    }
    wchar_t fileSystem[MAX_PATH + 1] = {};
    if (GetDriveTypeW(root) != DRIVE_FIXED ||
        !GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, fileSystem, MAX_PATH) ||
        std::wstring(fileSystem) != L"NTFS") {
        return std::nullopt;
    }
    return std::wstring(root);
}

std::optional<TVolumeSpace> VolumeSpace(wchar_t letter) {
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD totalClusters = 0;
    if (!GetDiskFreeSpaceW(RootOf(letter).c_str(), &sectorsPerCluster, &bytesPerSector,
                           &freeClusters, &totalClusters)) {
        return std::nullopt;
    }
    // The products use 64 bits because the counts and sizes are 32-bit. For example, 8 sectors of
    // 512 bytes and 1,000,000 clusters give 4,096,000,000 bytes, which is more than fits in a
    // DWORD.
    const auto clusterBytes =
        static_cast<std::int64_t>(sectorsPerCluster) * static_cast<std::int64_t>(bytesPerSector);
    return TVolumeSpace{static_cast<std::int64_t>(totalClusters) * clusterBytes,
                        static_cast<std::int64_t>(freeClusters) * clusterBytes, totalClusters == 0};
}

std::optional<std::wstring> VolumeLabel(wchar_t letter) {
    wchar_t label[256] = {};
    // Passing 255 into the 256-element buffer keeps a terminating zero.
    if (!GetVolumeInformationW(RootOf(letter).c_str(), label, 255, nullptr, nullptr, nullptr,
                               nullptr, 0)) {
        return std::nullopt;
    }
    return std::wstring(label);
}

std::optional<bool> IncursSeekPenalty(wchar_t letter) {
    const THandle device = OpenDevice(VolumeDeviceOf(letter));
    if (!device.IsOpen()) {
        return std::nullopt;
    }
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceSeekPenaltyProperty;
    query.QueryType = PropertyStandardQuery;
    DEVICE_SEEK_PENALTY_DESCRIPTOR descriptor{};
    DWORD returned = 0;
    if (!DeviceIoControl(device.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query),
                         &descriptor, sizeof(descriptor), &returned, nullptr) ||
        returned < sizeof(descriptor)) {
        return std::nullopt;
    }
    return descriptor.IncursSeekPenalty != FALSE;
}

std::optional<TVendorProduct> DeviceVendorProduct(const std::wstring& devicePath) {
    const THandle device = OpenDevice(devicePath);
    if (!device.IsOpen()) {
        return std::nullopt;
    }
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    // The buffer is large enough for the descriptor together with its trailing texts.
    std::vector<std::uint8_t> buffer(16001, 0);
    DWORD returned = 0;
    if (!DeviceIoControl(device.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query),
                         buffer.data(), static_cast<DWORD>(buffer.size()), &returned, nullptr) ||
        returned == 0) {
        return std::nullopt;
    }
    STORAGE_DEVICE_DESCRIPTOR descriptor{};
    // At most the descriptor's size is copied, so on a short answer the missing offsets stay 0 and
    // TextAt returns empty text for them.
    std::memcpy(&descriptor, buffer.data(), std::min<std::size_t>(returned, sizeof(descriptor)));
    return TVendorProduct{TextAt(buffer, returned, descriptor.VendorIdOffset),
                          TextAt(buffer, returned, descriptor.ProductIdOffset)};
}

int VolumeFirstDiskNumber(wchar_t letter) {
    const THandle device = OpenDevice(VolumeDeviceOf(letter));
    if (!device.IsOpen()) {
        return -1;
    }
    // The array is aligned for VOLUME_DISK_EXTENTS so that the cast below can read its fields.
    alignas(VOLUME_DISK_EXTENTS) std::uint8_t buffer[256] = {};
    DWORD returned = 0;
    if (!DeviceIoControl(device.Get(), IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0, buffer,
                         sizeof(buffer), &returned, nullptr)) {
        return -1;
    }
    const auto* extents = reinterpret_cast<const VOLUME_DISK_EXTENTS*>(buffer);
    return extents->NumberOfDiskExtents > 0 ? static_cast<int>(extents->Extents[0].DiskNumber) : -1;
}

int SystemDiskNumber() {
    const THandle device = OpenDevice(VolumeDeviceOf(WindowsDriveLetter()), GENERIC_READ);
    if (!device.IsOpen()) {
        return 0;
    }
    // The first attempt has room for exactly one extent. ERROR_MORE_DATA still fills
    // NumberOfDiskExtents, so the second attempt is sized for that many.
    std::vector<std::uint8_t> buffer(sizeof(VOLUME_DISK_EXTENTS));
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD returned = 0;
        if (DeviceIoControl(device.Get(), IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0,
                            buffer.data(), static_cast<DWORD>(buffer.size()), &returned, nullptr)) {
            const auto* extents = reinterpret_cast<const VOLUME_DISK_EXTENTS*>(buffer.data());
            return extents->NumberOfDiskExtents > 0
                       ? static_cast<int>(extents->Extents[0].DiskNumber)
                       : 0;
        }
        if (GetLastError() != ERROR_MORE_DATA) {
            return 0;
        }
        const auto* partial = reinterpret_cast<const VOLUME_DISK_EXTENTS*>(buffer.data());
        buffer.assign(sizeof(VOLUME_DISK_EXTENTS) +
                          std::max<DWORD>(partial->NumberOfDiskExtents, 1) * sizeof(DISK_EXTENT),
                      0);
    }
    return 0;
}

wchar_t WindowsDriveLetter() {
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH + 1);
    // A length above MAX_PATH is the size that would have been needed, so the text was not
    // written; a folder with no drive letter also falls back to 'C'.
    if (length == 0 || length > MAX_PATH || folder[1] != L':') {
        return L'C';
    }
    return static_cast<wchar_t>(std::towupper(folder[0]));
}

TCriticalErrorsSilenced::TCriticalErrorsSilenced() : FPrevious(0) {
    DWORD previous = 0;
    // The mode is per thread, so the object must be destroyed on the thread that created it, where
    // the destructor restores the saved mode.
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous);
    FPrevious = previous;
}

TCriticalErrorsSilenced::~TCriticalErrorsSilenced() {
    SetThreadErrorMode(FPrevious, nullptr);
}

} // namespace korvane::platform::win
