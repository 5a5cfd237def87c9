/*
 * Deletes a collected item under its parent folder, using device and inode identities to check
 * that each folder is still the one first seen. DeleteCollectedItem opens the parent and compares
 * the item with the expected identity. A non-folder is unlinked directly. For a folder, ListFolder
 * first records the whole tree on the same device, then DeleteListed reopens each recorded folder
 * without following links and unlinks only the files that were listed. Each unlink attempt is
 * reported to the sink.
 */
#include "platform/ItemDeletion.h"

#include "platform/ListedFolder.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace korvane::platform {

namespace {

// O_NOFOLLOW makes opening a name that is now a symbolic link fail with ELOOP, which the callers
// read as the entry having changed.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Owns one descriptor and closes it on scope exit; a negative value means nothing is open, so a
// failed open can be wrapped directly.
class TFd {
public:
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;

    int Get() const { return FFd; }
    bool IsOpen() const { return FFd >= 0; }

private:
    int FFd;
};

TItemIdentity IdentityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<TItemIdentity> IdentityOfFd(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return std::nullopt;
    }
    return IdentityOf(st);
}

// Uses the type readdir reports when there is one, else a stat that does not follow links, so a
// link to a folder counts as a file.
bool IsFolderEntry(int folderFd, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) {
        return entry.d_type == DT_DIR;
    }
    struct stat st {};
    return ::fstatat(folderFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// Lists the folder open as `fd` and every folder below it on the same file system. Subfolders
// that cannot be opened without following a link, or that lie on another file system, are left
// out with everything in them.
void ListFolder(int fd, TListedFolder& folder) {
    // Recorded first so DeleteListed can confirm it reopened the same folder and children can be
    // checked against its device.
    folder.Identity = IdentityOfFd(fd).value_or(TItemIdentity{});
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate goes
    // in and fd stays usable for openat below.
    const int listFd = ::dup(fd);
    if (listFd < 0) {
        return;
    }
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        ::close(listFd);
        return;
    }
    // Indices rather than references, since later push_back calls may reallocate Entries.
    std::vector<std::size_t> subfolders;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (IsFolderEntry(fd, *entry)) {
            subfolders.push_back(folder.Entries.size());
            folder.Entries.push_back({std::string(name), std::make_unique<TListedFolder>()});
        } else {
            folder.Entries.push_back({std::string(name), nullptr});
        }
    }
    ::closedir(dir);

    // Subfolders are entered only after the stream is closed, so recursion holds at most one
    // directory stream at a time.
    for (const auto index : subfolders) {
        auto& entry = folder.Entries[index];
        TFd child(::openat(fd, entry.Name.c_str(), kFolderFlags));
        if (!child.IsOpen()) {
            if (errno == ENOTDIR || errno == ELOOP) {
                entry.Folder.reset(); // became a file or a link since the listing: removed as such
            } else {
                // A cleared name makes DeleteListed skip the entry and everything below it.
                entry.Name.clear();
            }
            continue;
        }
        const auto identity = IdentityOfFd(child.Get());
        // A child on another device is a mount point; clearing its name keeps the deletion on this
        // file system.
        if (!identity || identity->Device != folder.Identity.Device) {
            entry.Name.clear();
            continue;
        }
        ListFolder(child.Get(), *entry.Folder);
    }
}

// Works from the listing rather than the folder as it is now, so entries created after listing are
// left alone.
void DeleteListed(int fd, const TListedFolder& folder, IDeletionSink& sink) {
    for (const auto& entry : folder.Entries) {
        if (entry.Name.empty()) {
            continue;
        }
        if (!entry.Folder) {
            sink.FileTried(::unlinkat(fd, entry.Name.c_str(), 0) == 0);
            continue;
        }
        TFd child(::openat(fd, entry.Name.c_str(), kFolderFlags));
        // A folder that cannot be reopened or is not the one listed is not entered; its listed
        // contents are counted as failed instead.
        if (!child.IsOpen() || IdentityOfFd(child.Get()) != entry.Folder->Identity) {
            CountAsFailed(*entry.Folder, sink);
            continue;
        }
        DeleteListed(child.Get(), *entry.Folder, sink);
    }
}

// Splits a path into its folder and last component, trailing delimiters ignored; the last
// component is empty for "/".
std::pair<std::string, std::string> SplitItemPath(std::string path) {
    // For "/a/b//" the trailing slashes go, giving "/a" and "b"; "c" gives "." and "c"; "/c" gives
    // "/" and "c".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    if (path == "/") {
        return {"/", ""};
    }
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

} // namespace

// Does not follow a final link, so a link is identified itself rather than its target.
std::optional<TItemIdentity> ReadItemIdentity(const std::filesystem::path& path) {
    struct stat st {};
    if (::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return IdentityOf(st);
}

TItemOutcome DeleteCollectedItem(const std::filesystem::path& item,
                                 const std::optional<TItemIdentity>& expected,
                                 IDeletionSink& sink) {
    const auto [folderPath, name] = SplitItemPath(item.native());
    if (name.empty()) {
        return TItemOutcome::Unreadable; // a whole file system root is never a collected item
    }
    // Only the last component is checked without following links; the folder path itself may pass
    // through them.
    TFd parent(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.IsOpen()) {
        return errno == ENOENT || errno == ENOTDIR ? TItemOutcome::Missing
                                                   : TItemOutcome::Unreadable;
    }
    struct stat st {};
    if (::fstatat(parent.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? TItemOutcome::Missing : TItemOutcome::Unreadable;
    }
    // A different identity means the path no longer names the collected item, so nothing is
    // touched.
    if (expected && IdentityOf(st) != *expected) {
        return TItemOutcome::Changed;
    }
    // A non-folder, a symbolic link included, is unlinked itself, never its target.
    if (!S_ISDIR(st.st_mode)) {
        sink.FileTried(::unlinkat(parent.Get(), name.c_str(), 0) == 0);
        return TItemOutcome::Done;
    }

    TFd folder(::openat(parent.Get(), name.c_str(), kFolderFlags));
    if (!folder.IsOpen()) {
        return errno == ENOTDIR || errno == ELOOP ? TItemOutcome::Changed
                                                  : TItemOutcome::Unreadable;
    }
    // Catches a swap between the stat above and this open.
    if (IdentityOfFd(folder.Get()) != IdentityOf(st)) {
        return TItemOutcome::Changed;
    }
    TListedFolder listing;
    ListFolder(folder.Get(), listing);
    DeleteListed(folder.Get(), listing, sink);
    return TItemOutcome::Done;
}

} // namespace korvane::platform
