#include "platform/RegularFile.h"

#include "platform/windows/WinHandle.h"
#include "platform/windows/WinPath.h"

#include <windows.h>
#include <array>

namespace korvane::platform {

namespace {

using TStatus = TRegularFileRead::TStatus;
using win::THandle;

TRegularFileRead Failure(TStatus status, DWORD error = ERROR_SUCCESS) {
    TRegularFileRead result;
    result.Status = status;
    if (error != ERROR_SUCCESS) {
        result.Error = std::error_code(static_cast<int>(error), std::system_category());
    }
    return result;
}

} // namespace

TRegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxSize) {
    // Others may go on reading and writing the file; a pipe or a device is refused below before
    // anything is read from it.
    const THandle file(CreateFileW(win::LongPath(path).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        const auto error = GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return Failure(missing ? TStatus::Missing : TStatus::Failed, error);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        return Failure(TStatus::NotRegular);
    }
    if (!GetFileInformationByHandle(file.Get(), &info)) {
        return Failure(TStatus::Failed, GetLastError());
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Failure(TStatus::NotRegular);
    }
    const auto size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    if (size > maxSize) {
        return Failure(TStatus::TooLarge);
    }
    TRegularFileRead result;
    std::array<char, 64 * 1024> chunk{};
    for (;;) {
        DWORD done = 0;
        if (!ReadFile(file.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &done, nullptr)) {
            return Failure(TStatus::Failed, GetLastError());
        }
        if (done == 0) {
            break;
        }
        result.Bytes.append(chunk.data(), done);
        if (result.Bytes.size() > maxSize) {
            return Failure(TStatus::TooLarge);
        }
    }
    result.Status = TStatus::Read;
    return result;
}

} // namespace korvane::platform
