/*
 * Creates a file under a name that nothing held, keeps its one handle while the contents are
 * written and read back, and then either moves the file over a target or deletes it.
 * CreateReplacing first removes whatever stands at the target name, while CreateBeside picks a
 * free name next to the target. Discard, which the destructor and move assignment also run, closes
 * the handle and deletes the file. Moves pass the handle on and leave the source empty, so at most
 * one object deletes a given file. OpenSpecialFileForWriting stands apart: it opens a stdio stream
 * only for an existing name that is not a disk file.
 */
#include "platform/NewFile.h"

#include "platform/windows/WinPath.h"

#include <windows.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace korvane::platform {

namespace {

constexpr int kNameAttempts = 100;
constexpr DWORD kReadBackPiece = 64 * 1024;

std::error_code LastError() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

// CREATE_NEW fails on any name that exists, a link's included; with FILE_FLAG_OPEN_REPARSE_POINT
// no link is followed either.
HANDLE CreateExclusive(const std::filesystem::path& path) {
    return CreateFileW(win::LongPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                       nullptr);
}

} // namespace

TNewFile::~TNewFile() {
    Discard();
}

TNewFile::TNewFile(TNewFile&& other) noexcept
    : FPath(std::move(other.FPath)), FHandle(std::exchange(other.FHandle, nullptr)) {}

TNewFile& TNewFile::operator=(TNewFile&& other) noexcept {
    if (this != &other) {
        Discard();
        FPath = std::move(other.FPath);
        FHandle = std::exchange(other.FHandle, nullptr);
    }
    return *this;
}

// The handle is closed before the file is deleted. It was opened without FILE_SHARE_DELETE, so
// DeleteFileW would fail while it is still open.
void TNewFile::Discard() {
    if (FHandle != nullptr) {
        CloseHandle(FHandle);
        FHandle = nullptr;
        DeleteFileW(win::LongPath(FPath).c_str());
    }
}

bool TNewFile::IsOpen() const {
    return FHandle != nullptr;
}

TNewFile TNewFile::CreateReplacing(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    // DeleteFileW removes a link itself, never its target, and never a folder.
    if (!DeleteFileW(win::LongPath(path).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND &&
        GetLastError() != ERROR_ACCESS_DENIED) {
        error = LastError();
        return {};
    }
    const HANDLE handle = CreateExclusive(path);
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        return {};
    }
    TNewFile file;
    file.FHandle = handle;
    file.FPath = path;
    return file;
}

TNewFile TNewFile::CreateBeside(const std::filesystem::path& target, std::error_code& error) {
    error.clear();
    // For example, target C:\d\log.txt in process 4242 gives C:\d\.log.txt.4242-0.part first, then
    // -1.part and so on while each name is taken, up to -99.part.
    const auto stem =
        L"." + target.filename().wstring() + L"." + std::to_wstring(GetCurrentProcessId()) + L"-";
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        auto path = target.parent_path() / (stem + std::to_wstring(attempt) + L".part");
        const HANDLE handle = CreateExclusive(path);
        if (handle != INVALID_HANDLE_VALUE) {
            TNewFile file;
            file.FHandle = handle;
            file.FPath = std::move(path);
            return file;
        }
        // Any error other than a taken name, such as a missing folder or no access, would repeat
        // for every number, so the loop stops and reports it.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    error = LastError();
    return {};
}

void TNewFile::Write(std::string_view data, std::error_code& error) {
    error.clear();
    while (!data.empty()) {
        DWORD done = 0;
        const auto asked = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1U << 30));
        if (!WriteFile(FHandle, data.data(), asked, &done, nullptr)) {
            error = LastError();
            return;
        }
        data.remove_prefix(done);
    }
}

// Reads from offset 0 with the offset set explicitly in OVERLAPPED, and hands each piece of up to
// 64 KiB to the callback. Reaching the end, whether through ERROR_HANDLE_EOF or a zero-byte read,
// returns with no error.
void TNewFile::ReadBack(const std::function<void(std::string_view piece)>& piece,
                        std::error_code& error) {
    error.clear();
    std::array<char, kReadBackPiece> buffer{};
    std::uint64_t offset = 0;
    for (;;) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD done = 0;
        if (!ReadFile(FHandle, buffer.data(), kReadBackPiece, &done, &at)) {
            if (GetLastError() != ERROR_HANDLE_EOF) {
                error = LastError();
            }
            return;
        }
        if (done == 0) {
            return;
        }
        piece(std::string_view(buffer.data(), done));
        offset += done;
    }
}

// The flush puts the data on disk before the name changes, and MOVEFILE_WRITE_THROUGH waits for
// the move itself. Once the handle is closed, a failed move deletes the part file, so the object
// ends up empty either way.
void TNewFile::MoveTo(const std::filesystem::path& target, std::error_code& error) {
    error.clear();
    if (!FlushFileBuffers(FHandle)) {
        error = LastError();
        return;
    }
    // Nobody else could write to the file while it was open (no FILE_SHARE_WRITE), so what was
    // read back is what moves, unless the name is taken over between the close and the move,
    // which needs the right to change the folder that holds it.
    CloseHandle(std::exchange(FHandle, nullptr));
    if (!MoveFileExW(win::LongPath(FPath).c_str(), win::LongPath(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = LastError();
        DeleteFileW(win::LongPath(FPath).c_str());
    }
}

std::FILE* OpenSpecialFileForWriting(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    const HANDLE handle =
        CreateFileW(win::LongPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const auto code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND) {
            error = LastError();
        }
        return nullptr;
    }
    const bool regular = GetFileType(handle) == FILE_TYPE_DISK;
    CloseHandle(handle);
    if (regular) {
        return nullptr;
    }
    std::FILE* stream = _wfopen(path.c_str(), L"wb");
    if (stream == nullptr) {
        error = std::error_code(errno, std::generic_category());
    }
    return stream;
}

} // namespace korvane::platform
