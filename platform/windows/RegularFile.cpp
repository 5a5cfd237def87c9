/*
 * Opens an existing file for reading as a stream that owns one handle and remembers the file's
 * size at the time it was opened. Open refuses anything that is not a disk file, as well as
 * folders. Read then returns the bytes of a single ReadFile call. Close, the destructor and move
 * assignment give the handle back, and a moved-from stream is left closed.
 */
#include "platform/RegularFile.h"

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

} // namespace

TRegularFileStream::~TRegularFileStream() {
    Close();
}

TRegularFileStream::TRegularFileStream(TRegularFileStream&& other) noexcept
    : FHandle(std::exchange(other.FHandle, nullptr)), FSize(other.FSize) {}

TRegularFileStream& TRegularFileStream::operator=(TRegularFileStream&& other) noexcept {
    if (this != &other) {
        Close();
        FHandle = std::exchange(other.FHandle, nullptr);
        FSize = other.FSize;
    }
    return *this;
}

void TRegularFileStream::Close() {
    if (FHandle != nullptr) {
        CloseHandle(FHandle);
        FHandle = nullptr;
    }
}

bool TRegularFileStream::IsOpen() const {
    return FHandle != nullptr;
}

TRegularFileStream TRegularFileStream::Open(const std::filesystem::path& path,
                                            std::error_code& error) {
    error.clear();
    // Others may go on reading and writing the file; a pipe or a device is refused below before
    // anything is read from it.
    const HANDLE handle = CreateFileW(win::LongPath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        return {};
    }
    // The handle is stored in the local stream at once, so on each early return below, destroying
    // that stream closes the handle.
    TRegularFileStream stream;
    stream.FHandle = handle;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        error = TPathError::NotARegularFile;
        return {};
    }
    if (!GetFileInformationByHandle(handle, &info)) {
        error = LastError();
        return {};
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = TPathError::NotARegularFile;
        return {};
    }
    // The size is taken once here and is not updated by Read, even though other processes may
    // still write to the file. For example, high 1 and low 0 give 4 GiB.
    stream.FSize = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    return stream;
}

// Reads from the handle's current position, at most 1 GiB per call, so a caller has to loop. A
// return of 0 with no error means the end of the file.
std::size_t TRegularFileStream::Read(char* buffer, std::size_t capacity, std::error_code& error) {
    error.clear();
    DWORD done = 0;
    const auto asked = static_cast<DWORD>(std::min<std::size_t>(capacity, 1U << 30));
    if (!ReadFile(FHandle, buffer, asked, &done, nullptr)) {
        error = LastError();
        return 0;
    }
    return done;
}

} // namespace korvane::platform
