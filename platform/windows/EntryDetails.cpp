/*
 * Reads what one folder entry, or the folder itself, is: its kind, sizes, link count and identity.
 * The entry's path is built from the open folder's path and the name. The object is opened afresh
 * without following a reparse point, so a link is described as itself.
 */
#include "platform/EntryDetails.h"

#include "platform/windows/WinError.h"
#include "platform/windows/WinHandle.h"

#include <windows.h>

namespace korvane::platform {

namespace {

std::error_code ReadDetailsOf(const std::wstring& path, TEntryDetails& details) {
    const win::THandle handle(
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_STANDARD_INFO standard{};
    // A failure at any of the three calls is reported with the last system error; when the handle
    // did not open, that error is the open's own.
    if (!handle.IsOpen() || !GetFileInformationByHandle(handle.Get(), &info) ||
        !GetFileInformationByHandleEx(handle.Get(), FileStandardInfo, &standard, sizeof standard)) {
        return win::ErrorOf(GetLastError());
    }
    const DWORD attributes = info.dwFileAttributes;
    // A reparse point, even one on a folder, and a device both count as neither file nor folder.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        (attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        details.Kind = TEntryKind::Other;
    } else {
        details.Kind =
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TEntryKind::Folder : TEntryKind::File;
    }
    details.Size = standard.EndOfFile.QuadPart;
    details.AllocatedSize = standard.AllocationSize.QuadPart;
    // Identity pairs the volume serial with the 64-bit file index joined from its two halves.
    details.Identity = {info.dwVolumeSerialNumber,
                        static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
    details.Links = info.nNumberOfLinks;
    return {};
}

} // namespace

std::error_code ReadEntryDetails(const TOpenFolder& folder, TNativeStringView name,
                                 TEntryDetails& details) {
    std::wstring path = folder.Path();
    if (!path.empty() && path.back() != L'\\') {
        path += L'\\';
    }
    path.append(name);
    return ReadDetailsOf(path, details);
}

std::error_code ReadFolderDetails(const TOpenFolder& folder, TEntryDetails& details) {
    return ReadDetailsOf(folder.Path(), details);
}

} // namespace korvane::platform
