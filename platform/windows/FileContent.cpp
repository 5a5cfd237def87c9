/*
 * Reads a regular file's bytes through one owned handle, together with the facts that identify the
 * file and show whether it changed: identity, length and last-write time. Open and OpenIn return a
 * closed content with the error set when the object is not a plain on-disk file or is a reparse
 * point. A caller then reads with Read until it returns zero, and may compare ReadState with the
 * state taken at open. The content is move-only and its destructor closes the handle.
 */
#include "platform/FileContent.h"

#include "platform/PathErrors.h"
#include "platform/windows/WinPath.h"

#include <windows.h>
#include <algorithm>
#include <utility>

namespace korvane::platform {

namespace {

std::error_code LastError() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

bool ReadStateOf(HANDLE handle, TFileState& state, DWORD& attributes) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        return false;
    }
    state.Identity = {info.dwVolumeSerialNumber,
                      static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
    // Length and Modified are each joined from their high and low 32-bit halves; Modified stays in
    // raw file-time steps.
    state.Length = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 |
                                             info.nFileSizeLow);
    state.Modified = static_cast<std::int64_t>(
        static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
        info.ftLastWriteTime.dwLowDateTime);
    attributes = info.dwFileAttributes;
    return true;
}

} // namespace

std::int64_t ModifiedMilliseconds(const TFileState& state) {
    // File times count 100-nanosecond steps from 1601-01-01 UTC.
    constexpr std::int64_t kStepsTo1970 = 116444736000000000;
    constexpr std::int64_t kStepsPerMillisecond = 10000;
    // Example: a Modified of 116444736000010000 is 10000 steps past 1970, which is 1 ms; times
    // before 1970 give negative values.
    return (state.Modified - kStepsTo1970) / kStepsPerMillisecond;
}

TFileContent::~TFileContent() {
    Close();
}

TFileContent::TFileContent(TFileContent&& other) noexcept
    : FHandle(std::exchange(other.FHandle, nullptr)), FState(other.FState) {}

TFileContent& TFileContent::operator=(TFileContent&& other) noexcept {
    if (this != &other) {
        Close();
        FHandle = std::exchange(other.FHandle, nullptr);
        FState = other.FState;
    }
    return *this;
}

void TFileContent::Close() {
    if (FHandle != nullptr) {
        CloseHandle(FHandle);
        FHandle = nullptr;
    }
}

bool TFileContent::IsOpen() const {
    return FHandle != nullptr;
}

TFileContent TFileContent::Open(const TNativeString& path, std::error_code& error) {
    error.clear();
    // The reparse point itself is opened, never what it leads to; others may go on using the
    // file while it is read.
    const HANDLE handle =
        CreateFileW(win::LongPath(std::filesystem::path(path)).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        return {};
    }
    TFileContent content;
    // The content owns the handle from here on, so each early return below closes it.
    content.FHandle = handle;
    // Pipes, consoles and other non-disk objects are refused before any of their facts are read.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        error = TPathError::NotARegularFile;
        return {};
    }
    DWORD attributes = 0;
    if (!ReadStateOf(handle, content.FState, attributes)) {
        error = LastError();
        return {};
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        error = TPathError::ThroughLink;
        return {};
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = TPathError::NotARegularFile;
        return {};
    }
    return content;
}

TFileContent TFileContent::OpenIn(const TOpenFolder& folder, TNativeStringView name,
                                  std::error_code& error) {
    // A handle relative to the folder's would need the native API; the path is looked up anew.
    std::wstring path = folder.Path();
    if (!path.empty() && path.back() != L'\\') {
        path += L'\\';
    }
    path += name;
    return Open(path, error);
}

std::error_code TFileContent::ReadState(TFileState& state) const {
    DWORD attributes = 0;
    if (!ReadStateOf(FHandle, state, attributes)) {
        return LastError();
    }
    return {};
}

std::size_t TFileContent::Read(char* buffer, std::size_t capacity, std::error_code& error) {
    error.clear();
    DWORD done = 0;
    // One call asks for at most 2^30 bytes so the count fits a DWORD; a larger buffer takes
    // several calls. Zero with no error means the end of the file.
    const auto asked = static_cast<DWORD>(std::min<std::size_t>(capacity, 1U << 30));
    if (!ReadFile(FHandle, buffer, asked, &done, nullptr)) {
        error = LastError();
        return 0;
    }
    return done;
}

} // namespace korvane::platform
