#include "platform/OpenFolderStatus.h"

#include "platform/windows/WinError.h"
#include "platform/windows/WinHandle.h"

#include <windows.h>

namespace korvane::platform {

// FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. FILE_FLAG_OPEN_REPARSE_POINT
// makes a link at the path report on itself rather than on its target.
std::error_code ReadOpenFolderStatus(const TOpenFolder& folder, TEntryStatus& status) {
    const win::THandle handle(
        CreateFileW(folder.Path().c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_STANDARD_INFO standard{};
    if (!handle.IsOpen() || !GetFileInformationByHandle(handle.Get(), &info) ||
        !GetFileInformationByHandleEx(handle.Get(), FileStandardInfo, &standard, sizeof standard)) {
        return win::ErrorOf(GetLastError());
    }
    status.Kind = TEntryKind::Folder;
    status.Length = standard.EndOfFile.QuadPart;
    status.Allocated = standard.AllocationSize.QuadPart;
    status.Links = info.nNumberOfLinks;
    // The identity pairs the volume serial with the 64-bit file index. For example, high 0x1 and
    // low 0x2 give 0x100000002.
    status.Identity = {info.dwVolumeSerialNumber,
                       static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
    return {};
}

} // namespace korvane::platform
