/*
 * Finds where a folder path really leads, and the identities of the folders above it, for a path
 * whose end need not exist yet. ReadFolderPlace walks up from the path until some part opens. It
 * resolves that part through every link to the volume's name for it and puts the missing tail back
 * on. It then records the identity of each folder from the resolved one up to the root.
 */
#include "platform/FolderPlace.h"

#include "platform/PathForms.h"
#include "platform/windows/WinError.h"
#include "platform/windows/WinHandle.h"
#include "platform/windows/WinPath.h"

#include <windows.h>
#include <string>

namespace korvane::platform {

namespace fs = std::filesystem;

namespace {

using win::THandle;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens a folder the way the shell reaches it: junctions and links followed.
HANDLE OpenFollowing(const fs::path& path) {
    // Backup semantics lets a folder be opened; only attributes are asked for, and sharing
    // everything leaves other users unhindered.
    return CreateFileW(win::LongPath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool ReadIdentity(HANDLE handle, TItemIdentity& identity, bool& folder) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        return false;
    }
    identity = {info.dwVolumeSerialNumber,
                static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
    folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

// The volume's own name for an open object, links resolved, without the long-path prefix, so that
// its parents walk up to the drive's root.
fs::path FinalPath(HANDLE handle) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return {};
        }
        // A return at or above the buffer's size is the size needed, terminator included, so the
        // buffer grows and the call is repeated.
        if (length < buffer.size()) {
            buffer.resize(length);
            return fs::path(path_forms::WindowsShortForm(buffer));
        }
        buffer.resize(length + 1);
    }
}

bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

} // namespace

TFolderPlace ReadFolderPlace(const fs::path& path, std::error_code& error) {
    error.clear();
    TFolderPlace place;
    auto absolute = fs::absolute(path, error);
    if (error) {
        return place;
    }
    fs::path missing;
    fs::path existing = absolute.lexically_normal();
    HANDLE found = INVALID_HANDLE_VALUE;
    for (;;) {
        found = OpenFollowing(existing);
        if (found != INVALID_HANDLE_VALUE) {
            break;
        }
        const DWORD failure = GetLastError();
        // Only a missing part lets the walk go up; any other failure, or a missing root, ends the
        // walk with that error.
        if (!IsMissing(failure) || existing == existing.root_path()) {
            error = win::ErrorOf(failure);
            return place;
        }
        const auto name = existing.filename();
        if (!name.empty()) {
            // Example: for C:\a\b\c where only C:\a exists, missing becomes c, then b\c, and
            // existing stops at C:\a.
            missing = missing.empty() ? name : name / missing;
        }
        existing = existing.parent_path();
    }
    const THandle handle(found);
    const auto resolved = FinalPath(handle.Get());
    if (resolved.empty()) {
        error = win::ErrorOf(GetLastError());
        return place;
    }
    place.Exists = missing.empty();
    place.Resolved = place.Exists ? resolved : resolved / missing;
    // The chain starts at the resolved folder, innermost first. It stops at a root or where the
    // parent equals the path.
    for (fs::path folder = resolved;; folder = folder.parent_path()) {
        THandle opened(OpenFollowing(folder));
        TItemIdentity identity;
        bool isFolder = false;
        if (!opened.IsOpen() || !ReadIdentity(opened.Get(), identity, isFolder)) {
            // Above a share's root there is only the server, which opens as no folder.
            if (!place.Chain.empty()) {
                break;
            }
            error = win::ErrorOf(GetLastError());
            return place;
        }
        // If the resolved path is a file and not a folder, the whole place is refused.
        if (!isFolder) {
            error = std::make_error_code(std::errc::not_a_directory);
            return place;
        }
        place.Chain.push_back(identity);
        if (folder == folder.root_path() || folder.parent_path() == folder) {
            break;
        }
    }
    return place;
}

} // namespace korvane::platform
