/*
 * Finds and opens the freedesktop.org trash that an entry can be moved into without leaving its
 * file system. The home trash is used when the entry's folder shares a device with where the home
 * trash is or would be. Otherwise the code climbs through descriptors from the open folder to the
 * top of its mount and opens that drive's shared ".Trash/$uid" or its own ".Trash-$uid". Missing
 * folders are made private (0700), and the "files" and "info" descriptors land in the caller's
 * TTrashFolder.
 */
#include "platform/posix/TrashFolder.h"

#include "platform/PathErrors.h"
#include "platform/posix/MountCheck.h"
#include "platform/posix/UserDirs.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::platform {

namespace fs = std::filesystem;
using posix::LastError;
using posix::TFd;

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kPrivate = 0700;

// Opens the folder `name` in `at`, making it private first when it is missing; a link or a file
// under the name is refused.
int OpenOrMake(int at, const char* name, std::error_code& error) {
    // An existing name of any kind passes here; the O_NOFOLLOW | O_DIRECTORY open below decides
    // whether it is a usable folder.
    if (::mkdirat(at, name, kPrivate) != 0 && errno != EEXIST) {
        error = LastError();
        return -1;
    }
    const int fd = ::openat(at, name, kFolderFlags);
    if (fd < 0) {
        // O_NOFOLLOW gives ELOOP for a link and O_DIRECTORY gives ENOTDIR for a non-folder, so
        // both are reported as a trash the user does not own.
        error = errno == ELOOP || errno == ENOTDIR ? std::error_code(TPathError::TrashNotOwned)
                                                   : LastError();
    }
    return fd;
}

bool OwnedFolder(int fd) {
    struct stat status {};
    // The owner is compared with the effective user id, the same id that names the per-user
    // folders.
    return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
}

std::error_code OpenParts(int trashFd, TTrashFolder& trash) {
    std::error_code error;
    const int files = OpenOrMake(trashFd, "files", error);
    if (files < 0) {
        return error;
    }
    // Files is set before "info" is tried, so when "info" fails the caller's trash holds Files
    // alone; OpenDriveTrash resets both before falling back.
    trash.Files.emplace(files);
    const int info = OpenOrMake(trashFd, "info", error);
    if (info < 0) {
        return error;
    }
    trash.Info.emplace(info);
    return {};
}

fs::path HomeTrashPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && *dataHome == '/') {
        return fs::path(dataHome) / "Trash";
    }
    const auto home = posix::HomeFolder();
    return home.empty() ? fs::path() : home / ".local" / "share" / "Trash";
}

// The device of the nearest existing folder at or above `path`: the one the home trash will be
// made on.
std::optional<dev_t> DeviceOf(fs::path path) {
    // Example: for "/home/u/.local/share/Trash" where only "/home/u" exists, the loop fails on
    // Trash, share and .local, then returns the device of "/home/u"; it gives up at "/", whose
    // parent is itself.
    for (;;) {
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0) {
            return status.st_dev;
        }
        if (path == path.parent_path()) {
            return std::nullopt;
        }
        path = path.parent_path();
    }
}

std::error_code OpenHomeTrash(const fs::path& trashPath, TTrashFolder& trash) {
    std::error_code error;
    // Missing parents get the default mode under the umask; only the Trash folder itself is made
    // private by the mkdir below.
    fs::create_directories(trashPath.parent_path(), error);
    if (error) {
        return error;
    }
    if (::mkdir(trashPath.c_str(), kPrivate) != 0 && errno != EEXIST) {
        return LastError();
    }
    const TFd folder(::open(trashPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) {
        return LastError();
    }
    return OpenParts(folder.Get(), trash);
}

// The top folder of the mount that `folderFd`, at `path`, belongs to, climbing while the parent
// is of the same mount.
int OpenTopFolder(int folderFd, fs::path& path, std::error_code& error) {
    // A duplicate is taken so the loop can close each folder it climbs past without ever closing
    // the caller's descriptor.
    int current = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (current < 0) {
        error = LastError();
        return -1;
    }
    for (;;) {
        struct stat here {};
        struct stat above {};
        const int up = ::openat(current, "..", kFolderFlags);
        if (up < 0 || ::fstat(current, &here) != 0 || ::fstat(up, &above) != 0) {
            error = LastError();
            if (up >= 0) {
                ::close(up);
            }
            ::close(current);
            return -1;
        }
        // At "/" the ".." entry opens the same folder, so an equal device and inode mean there is
        // nowhere left to climb.
        const bool root = here.st_dev == above.st_dev && here.st_ino == above.st_ino;
        // A change of device ends the climb at `current`; CompareMounts is only reached while the
        // device stays the same.
        if (root || here.st_dev != above.st_dev ||
            CompareMounts(up, current) == TMountVerdict::MountRoot) {
            ::close(up);
            return current;
        }
        ::close(current);
        current = up;
        // The path is trimmed in step with the descriptor, so on return it names `current`; from
        // "/mnt/d/a/b" with a mount at "/mnt/d", two steps give "/mnt/d".
        path = path.parent_path();
    }
}

std::error_code OpenDriveTrash(int topFd, TTrashFolder& trash) {
    const auto uid = std::to_string(::geteuid());
    struct stat shared {};
    // The shared ".Trash" counts only as a real folder, not a link, with the sticky bit set, so
    // users cannot remove or rename each other's uid folders in it.
    if (::fstatat(topFd, ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX) != 0) {
        const TFd sharedFd(::openat(topFd, ".Trash", kFolderFlags));
        std::error_code error;
        if (sharedFd.Get() >= 0) {
            const TFd own(OpenOrMake(sharedFd.Get(), uid.c_str(), error));
            // OpenParts returns an error code, so the negation is true only when both parts
            // opened.
            if (own.Get() >= 0 && OwnedFolder(own.Get()) && !OpenParts(own.Get(), trash)) {
                return {};
            }
            // Any part opened from the shared trash is dropped before the fallback, so no
            // descriptor from it is mixed with the per-user trash.
            trash.Files.reset();
            trash.Info.reset();
        }
    }
    std::error_code error;
    const TFd own(OpenOrMake(topFd, (".Trash-" + uid).c_str(), error));
    if (own.Get() < 0) {
        // A refused link or non-folder is reported as such; any other failure, such as no right to
        // create in the top folder, becomes NoTrash.
        return error == TPathError::TrashNotOwned ? error : make_error_code(TPathError::NoTrash);
    }
    if (!OwnedFolder(own.Get())) {
        return TPathError::TrashNotOwned;
    }
    return OpenParts(own.Get(), trash);
}

} // namespace

std::error_code OpenTrashFor(const TOpenFolder& parent, const fs::path& parentPath,
                             TTrashFolder& trash) {
    const auto homeTrash = HomeTrashPath();
    const auto homeDevice = homeTrash.empty() ? std::nullopt : DeviceOf(homeTrash);
    // The test is by device, so a home trash reached through another path still matches, and a
    // folder under the home path but on a separate mount does not.
    if (homeDevice && *homeDevice == parent.Identity().Device) {
        return OpenHomeTrash(homeTrash, trash);
    }
    std::error_code error;
    fs::path top = parentPath;
    const TFd topFd(OpenTopFolder(parent.Descriptor(), top, error));
    if (topFd.Get() < 0) {
        return error;
    }
    // TopFolder is set before the drive trash is opened and stays set even if that fails.
    trash.TopFolder = top;
    return OpenDriveTrash(topFd.Get(), trash);
}

} // namespace korvane::platform
