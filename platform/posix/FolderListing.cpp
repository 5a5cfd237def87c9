/*
 * Lists a folder's subfolders and regular files, with each file's size, without following links at
 * any level. Other kinds of entry, links included, are left out.
 */
#include "platform/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::platform {

std::optional<TFolderListing> ListFolder(const std::filesystem::path& folder) {
    // O_NOFOLLOW makes the call fail when the folder's own last name is a link.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    // On success the DIR takes over fd, and closedir closes it. fd is closed by hand only when
    // fdopendir fails.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return std::nullopt;
    }
    TFolderListing listing;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat st {};
        // An entry removed between readdir and this call is skipped rather than failing the
        // listing.
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            listing.Subfolders.emplace_back(name);
        } else if (S_ISREG(st.st_mode)) {
            listing.Files.push_back({TNativeString(name), static_cast<std::int64_t>(st.st_size)});
        }
    }
    ::closedir(dir);
    return listing;
}

} // namespace korvane::platform
