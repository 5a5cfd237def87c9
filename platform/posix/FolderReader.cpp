/*
 * Opens folders as descriptors without following links or crossing mount points, then lists,
 * inspects and removes their entries through those descriptors rather than by path. Each
 * TOpenFolder owns one descriptor and keeps the device and inode read from it when it was opened.
 * Subfolders are opened relative to the parent's descriptor, so renaming or swapping an ancestor
 * cannot redirect them. openat2 does the refusing in the kernel where it can. Otherwise plain
 * openat walks one component at a time and the mounts are compared afterwards. TFolderReader
 * borrows an open folder's descriptor and decodes raw getdents64 records from its own buffer.
 */
#include "platform/FolderReader.h"

#include "platform/PathErrors.h"
#include "platform/PathForms.h"
#include "platform/posix/MountCheck.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace korvane::platform {

namespace {

// O_NOFOLLOW refuses a link in the last component, so a name swapped for a link after it was
// listed is not opened either.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
// Folders on the way to a path need only be searchable, not readable.
constexpr int kPassageFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// One getdents64 call fills at most this many bytes, so a larger folder is listed over several
// calls.
constexpr std::size_t kListingBufferSize = 64 * 1024;

std::error_code LastError() {
    return {errno, std::generic_category()};
}

TItemIdentity IdentityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Links, pipes, devices and sockets all map to Other.
TEntryKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return TEntryKind::File;
    }
    return S_ISDIR(mode) ? TEntryKind::Folder : TEntryKind::Other;
}

// openat2 refuses links and mount points in the kernel, in one step and without a race. Older
// kernels lack it and some sandboxes filter it; after the first such answer it is not tried again.
std::atomic<bool> GOpenat2Missing{false};

// The descriptor, or -1 with errno set; errno ENOSYS when openat2 cannot be used here.
int OpenResolved(int at, const char* name, int flags, std::uint64_t resolve) {
    if (GOpenat2Missing.load(std::memory_order_relaxed)) {
        errno = ENOSYS;
        return -1;
    }
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = resolve;
    const long fd = ::syscall(SYS_openat2, at, name, &how, sizeof how);
    // EPERM is taken as a filter on the call itself, so it also switches every later call to the
    // fallback. Relaxed ordering is enough because a thread that still reads false only makes one
    // more attempt, which fails the same way.
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) {
        GOpenat2Missing.store(true, std::memory_order_relaxed);
        errno = ENOSYS;
    }
    return static_cast<int>(fd);
}

// A link met where a folder was asked for: the kernel says ELOOP, or ENOTDIR when O_PATH opened
// the link itself.
std::error_code OpenError(int at, const char* name) {
    // errno is saved first because the fstatat below may overwrite it.
    const int error = errno;
    struct stat status {};
    if (error == ELOOP ||
        (error == ENOTDIR && ::fstatat(at, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISLNK(status.st_mode))) {
        return TPathError::ThroughLink;
    }
    return {error, std::generic_category()};
}

bool HasDotComponent(const std::filesystem::path& path) {
    for (const auto& part : path) {
        if (part == "." || part == "..") {
            return true;
        }
    }
    return false;
}

// Opens the path one component at a time, each without following a link.
int OpenByComponents(const std::filesystem::path& path, std::error_code& error) {
    // at starts as the working folder for a relative path. owned holds the one descriptor this
    // function must close, and it is never AT_FDCWD.
    int at = AT_FDCWD;
    int owned = -1;
    const std::string text = path.native();
    std::size_t begin = 0;
    if (!text.empty() && text.front() == '/') {
        owned = ::open("/", kPassageFlags);
        if (owned < 0) {
            error = LastError();
            return -1;
        }
        at = owned;
        // For "/" alone this is npos, so the loop is skipped and the root itself is opened below.
        begin = text.find_first_not_of('/');
    }
    while (begin != std::string::npos && begin < text.size()) {
        const auto end = text.find('/', begin);
        const std::string name = text.substr(begin, end - begin);
        // Repeated separators are skipped, so "a//b/" yields a and then b. b counts as last
        // because only separators follow it.
        const auto next = end == std::string::npos ? end : text.find_first_not_of('/', end);
        const bool last = next == std::string::npos;
        // Intermediate folders are opened with O_PATH and only the final one with read access.
        const int fd = ::openat(at, name.c_str(), last ? kFolderFlags : kPassageFlags);
        if (fd < 0) {
            error = OpenError(at, name.c_str());
        }
        // The previous folder is closed whatever the result, so at most two descriptors are held
        // at a time.
        if (owned >= 0) {
            ::close(owned);
        }
        if (fd < 0) {
            return -1;
        }
        if (last) {
            return fd;
        }
        owned = at = fd;
        begin = next;
    }
    // "/" alone, or a path of delimiters only.
    const int fd = owned >= 0 ? ::openat(owned, ".", kFolderFlags) : ::open(".", kFolderFlags);
    if (fd < 0) {
        error = LastError();
    }
    if (owned >= 0) {
        ::close(owned);
    }
    return fd;
}

} // namespace

TOpenFolder::~TOpenFolder() {
    Close();
}

TOpenFolder::TOpenFolder(TOpenFolder&& other) noexcept
    : FIdentity(other.FIdentity), FFd(std::exchange(other.FFd, -1)) {}

TOpenFolder& TOpenFolder::operator=(TOpenFolder&& other) noexcept {
    if (this != &other) {
        Close();
        FIdentity = other.FIdentity;
        FFd = std::exchange(other.FFd, -1);
    }
    return *this;
}

void TOpenFolder::Close() {
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
}

bool TOpenFolder::IsOpen() const {
    return FFd >= 0;
}

TOpenFolder TOpenFolder::OpenPath(const std::filesystem::path& path, std::error_code& error,
                                  TFolderHold) {
    error.clear();
    TOpenFolder folder;
    // ".." is not a link, so neither the openat2 flags nor the component walk would stop it from
    // climbing out of the given path.
    if (HasDotComponent(path)) {
        error = TPathError::DotComponent;
        return folder;
    }
    // A trailing "/" would make the system follow a link in the last component.
    const std::string text = path_forms::PosixFolderKey(path.native());
    const char* name = text.empty() ? "." : text.c_str();
    int fd =
        OpenResolved(AT_FDCWD, name, kFolderFlags, RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS);
    // Any failure other than ENOSYS is final. ENOSYS only means openat2 cannot be used, and the
    // walk below does the same job.
    if (fd < 0 && errno != ENOSYS) {
        error = OpenError(AT_FDCWD, name);
        return folder;
    }
    if (fd < 0) {
        fd = OpenByComponents(
            text.empty() ? std::filesystem::path(".") : std::filesystem::path(text), error);
        if (fd < 0) {
            return folder;
        }
    }
    // The identity is read from the descriptor, not the path, so it describes exactly what was
    // opened.
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        error = LastError();
        ::close(fd);
        return folder;
    }
    folder.FFd = fd;
    folder.FIdentity = IdentityOf(status);
    return folder;
}

TOpenFolder TOpenFolder::OpenSubfolder(TNativeStringView name, std::error_code& error) const {
    error.clear();
    TOpenFolder child;
    const std::string ownName(name);
    // With RESOLVE_NO_XDEV the kernel answers EXDEV when a bind mount or another file system sits
    // at the name.
    int fd = OpenResolved(FFd, ownName.c_str(), kFolderFlags,
                          RESOLVE_NO_XDEV | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS);
    if (fd < 0 && errno != ENOSYS) {
        error = errno == EXDEV ? std::error_code(TPathError::MountPoint)
                               : OpenError(FFd, ownName.c_str());
        return child;
    }
    // Without openat2 the name is opened with plain openat, and the mount is checked once the
    // descriptor exists.
    const bool checkMount = fd < 0;
    if (checkMount) {
        fd = ::openat(FFd, ownName.c_str(), kFolderFlags);
        if (fd < 0) {
            error = OpenError(FFd, ownName.c_str());
            return child;
        }
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        error = LastError();
        ::close(fd);
        return child;
    }
    child.FFd = fd;
    child.FIdentity = IdentityOf(status);
    if (checkMount) {
        const auto verdict = CompareMounts(FFd, fd);
        // The child is refused when it is on a different device, or on the same device as the root
        // of a mount such as a bind mount. A comparison that cannot decide is refused too, with
        // its own error.
        if (child.FIdentity.Device != FIdentity.Device || verdict == TMountVerdict::MountRoot) {
            error = TPathError::MountPoint;
        } else if (verdict == TMountVerdict::Unknown) {
            error = TPathError::MountUnknown;
        }
        if (error) {
            // Closing on error means the returned child is never open after a failed check.
            child.Close();
        }
    }
    return child;
}

TOpenFolder TOpenFolder::OpenParent(std::error_code& error) const {
    error.clear();
    TOpenFolder parent;
    // ".." from a descriptor reaches the folder's present parent, wherever the folder has since
    // moved, not the parent along the path it was opened by.
    const int fd = ::openat(FFd, "..", kFolderFlags);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        error = LastError();
        if (fd >= 0) {
            ::close(fd);
        }
        return parent;
    }
    parent.FFd = fd;
    parent.FIdentity = IdentityOf(status);
    return parent;
}

// An undecided mount comparison counts as a mount root here, the same as a different device.
bool TOpenFolder::IsMountRootBelow(const TOpenFolder& child) const {
    return child.FIdentity.Device != FIdentity.Device ||
           CompareMounts(FFd, child.FFd) != TMountVerdict::SameMount;
}

std::error_code TOpenFolder::ReadStatus(TNativeStringView name, TEntryStatus& entry) const {
    const std::string ownName(name);
    struct stat status {};
    if (::fstatat(FFd, ownName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return LastError();
    }
    entry.Kind = KindOf(status.st_mode);
    entry.Length = static_cast<std::int64_t>(status.st_size);
    // st_blocks counts 512-byte units whatever the file system's block size.
    entry.Allocated = static_cast<std::int64_t>(status.st_blocks) * 512;
    entry.Links = static_cast<std::uint64_t>(status.st_nlink);
    entry.Identity = IdentityOf(status);
    return {};
}

std::error_code TOpenFolder::RemoveFile(TNativeStringView name) const {
    const std::string ownName(name);
    // Flags 0 removes only non-folders; a folder's name fails with the system's error.
    if (::unlinkat(FFd, ownName.c_str(), 0) != 0) {
        return LastError();
    }
    return {};
}

std::error_code TOpenFolder::RemoveEmptyFolder(TNativeStringView name,
                                               const TItemIdentity& expected) const {
    const std::string ownName(name);
    struct stat status {};
    if (::fstatat(FFd, ownName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return LastError();
    }
    // The identity check ties the removal to the folder that was inspected earlier. A different
    // folder under the same name is refused as Changed.
    if (!S_ISDIR(status.st_mode) || IdentityOf(status) != expected) {
        return TPathError::Changed;
    }
    // The system removes a folder only while it is empty, whatever came into it since the check.
    if (::unlinkat(FFd, ownName.c_str(), AT_REMOVEDIR) != 0) {
        return LastError();
    }
    return {};
}

// Bytes from Position up to Length in Buffer are records not yet returned.
struct TFolderReader::TState {
    std::unique_ptr<char[]> Buffer = std::make_unique_for_overwrite<char[]>(kListingBufferSize);
    int Fd = -1;
    long Length = 0;
    long Position = 0;
};

TFolderReader::TFolderReader() : FState(std::make_unique<TState>()) {}

TFolderReader::~TFolderReader() = default;

// The descriptor is borrowed, not duplicated, so the folder must stay open until Next returns
// false. Nothing rewinds it, so a folder already listed to its end lists nothing more.
void TFolderReader::Start(const TOpenFolder& folder) {
    FState->Fd = folder.FFd;
    FState->Length = 0;
    FState->Position = 0;
    FError.clear();
}

bool TFolderReader::Next(TFolderEntry& entry) {
    TState& state = *FState;
    for (;;) {
        if (state.Fd < 0) {
            return false;
        }
        if (state.Position >= state.Length) {
            const ssize_t length = ::getdents64(state.Fd, state.Buffer.get(), kListingBufferSize);
            // Zero ends the listing and a negative result records the error. Either way Fd becomes
            // -1, so later calls return false at once.
            if (length <= 0) {
                if (length < 0) {
                    FError = LastError();
                }
                state.Fd = -1;
                return false;
            }
            state.Length = length;
            state.Position = 0;
        }
        const auto* record =
            reinterpret_cast<const struct dirent64*>(state.Buffer.get() + state.Position);
        // d_reclen is the record's padded length, which steps to the next record in the buffer.
        state.Position += record->d_reclen;
        const char* name = record->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        entry.Name = TNativeStringView(name, std::strlen(name));
        // Size stays -1 unless the status call below fills it.
        entry.Size = -1;
        switch (record->d_type) {
        case DT_REG:
            entry.Kind = TEntryKind::File;
            return true;
        case DT_DIR:
            entry.Kind = TEntryKind::Folder;
            return true;
        case DT_UNKNOWN:
            break;
        default:
            entry.Kind = TEntryKind::Other;
            return true;
        }
        // Some file systems leave the kind to a status call.
        struct stat status {};
        if (::fstatat(state.Fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            continue; // gone since the listing
        }
        entry.Kind = KindOf(status.st_mode);
        entry.Size = static_cast<std::int64_t>(status.st_size);
        return true;
    }
}

// Trailing separators are dropped so that a link in the last component is examined as itself
// rather than followed. The size check keeps "/" alone intact.
std::optional<TItemIdentity> ReadItemIdentity(const std::filesystem::path& path) {
    std::string text = path.native();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    struct stat status {};
    if (::fstatat(AT_FDCWD, text.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return IdentityOf(status);
}

} // namespace korvane::platform
