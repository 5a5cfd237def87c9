/*
 * Lists a folder's plain files, with their sizes, and its subfolders by name, for a path given as
 * a whole. Nothing is listed when the folder is missing, is not a folder or is itself a reparse
 * point. Reparse points inside the folder are left out of both lists.
 */
#include "platform/FolderListing.h"

#include "platform/FileSystemRedirection.h"
#include "platform/windows/WinPath.h"

#include <windows.h>

namespace korvane::platform {

std::optional<TFolderListing> ListFolder(const std::filesystem::path& folder) {
    const TRedirectionGuard redirection;
    std::wstring path = win::LongPath(folder);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return std::nullopt;
    }
    if (!path.ends_with(L'\\')) {
        path += L'\\';
    }
    path += L'*';
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileExW(path.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    TFolderListing listing;
    do {
        const std::wstring_view name = data.cFileName;
        if (name == L"." || name == L".." ||
            (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            continue;
        }
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            listing.Subfolders.emplace_back(name);
        } else {
            listing.Files.push_back(
                {TNativeString(name),
                 static_cast<std::int64_t>(static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 |
                                           data.nFileSizeLow)});
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return listing;
}

} // namespace korvane::platform
