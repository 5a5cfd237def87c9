/*
 * Wraps one Windows file handle, stored as an integer, that is opened for appending. Open closes
 * any earlier handle, then opens or creates the file and reports which of the two it did. Append
 * and Size work on that handle, and Close, which the destructor also runs, gives it back. Failures
 * show only in return values: Failed, 0 bytes written, or a size of -1.
 */
#include "platform/LockedFile.h"

#include "platform/windows/WinPath.h"

#include <windows.h>
#include <limits>

namespace korvane::platform {

namespace {

HANDLE HandleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

TLockedFile::~TLockedFile() {
    Close();
}

TLockedFile::TOpenResult TLockedFile::Open(const std::filesystem::path& path) {
    Close();
    // Others may read while this process writes; a second writer gets a sharing violation.
    const HANDLE handle =
        CreateFileW(win::LongPath(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return TOpenResult::Failed;
    }
    // This must be read right after CreateFileW succeeds. With OPEN_ALWAYS the last error is
    // ERROR_ALREADY_EXISTS only when the file was already there, and any call in between would
    // overwrite that answer.
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    // A pipe or a device under the name is not the log's file.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return TOpenResult::Failed;
    }
    FHandle = reinterpret_cast<std::intptr_t>(handle);
    return existed ? TOpenResult::Opened : TOpenResult::Created;
}

std::int64_t TLockedFile::Size() const {
    LARGE_INTEGER size{};
    if (!IsOpen() || !GetFileSizeEx(HandleOf(FHandle), &size)) {
        return -1;
    }
    return size.QuadPart;
}

std::size_t TLockedFile::Append(const void* data, std::size_t size) {
    if (!IsOpen()) {
        return 0;
    }
    std::size_t written = 0;
    // WriteFile takes a DWORD count, so a buffer of more than 4 GiB goes out in pieces. A failed
    // call or a zero-byte write ends the loop, and the caller learns from the return value how
    // many bytes got through.
    while (written < size) {
        const auto chunk = static_cast<DWORD>(
            std::min<std::size_t>(size - written, std::numeric_limits<DWORD>::max()));
        DWORD done = 0;
        if (!WriteFile(HandleOf(FHandle), static_cast<const char*>(data) + written, chunk, &done,
                       nullptr) ||
            done == 0) {
            break;
        }
        written += done;
    }
    return written;
}

void TLockedFile::Close() {
    if (IsOpen()) {
        CloseHandle(HandleOf(FHandle));
        FHandle = kNoHandle;
    }
}

} // namespace korvane::platform
