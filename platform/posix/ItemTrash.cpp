#include "platform/FolderStack.h"
#include "platform/FolderTreeListing.h"
#include "platform/LocalClock.h"
#include "platform/PathErrors.h"
#include "platform/PathForms.h"
#include "platform/TrashMove.h"
#include "platform/posix/TrashFolder.h"
#include "platform/posix/TrashInfo.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::platform {

namespace fs = std::filesystem;
using posix::LastError;
using posix::TFd;

namespace {

constexpr std::string_view kInfoExtension = ".trashinfo";
constexpr std::size_t kMaxNameBytes = 255;
// Room for the ".N" that tells apart items trashed under the same name.
constexpr std::size_t kCounterRoom = 8;
constexpr int kMaxNameTries = 100000;

// Remembers the first place below a folder that its listing could not enter.
class TFirstFailure final : public IDeletionSink {
public:
    void FileDeleted() override {}
    void FileFailed(const fs::path& path, const std::error_code& reason) override {
        if (!Reason) {
            Path = path;
            Reason = reason;
        }
    }
    void FolderLeft(const fs::path&, const std::error_code&) override {}

    fs::path Path;
    std::error_code Reason;
};

// The absolute path of the folder an item is in, without a trailing delimiter but at the root.
fs::path AbsoluteFolder(const TNativeString& folder) {
    auto path = (folder.empty() ? fs::current_path() : fs::absolute(folder)).lexically_normal();
    if (!path.has_filename() && path != path.root_path()) {
        path = path.parent_path();
    }
    return path;
}

// Path= for the info file: absolute for the home trash, relative to the drive's top folder for a
// drive's own one.
std::string InfoPath(const fs::path& itemPath, const fs::path& topFolder) {
    const auto& text = itemPath.native();
    if (topFolder.empty()) {
        return text;
    }
    const auto& top = topFolder.native();
    return text.substr(top == "/" ? 1 : top.size() + 1);
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const auto done = ::write(fd, text.data() + written, text.size() - written);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(done);
    }
    return true;
}

// Moves without replacing what may have come under the new name since it was checked; file
// systems without the call get the plain move, the name having been checked just before.
int MoveEntry(int fromFd, const char* from, int toFd, const char* to) {
    if (::renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    return ::renameat(fromFd, from, toFd, to);
}

TTrashResult Failed(std::error_code reason) {
    if (reason == std::errc::cross_device_link) {
        reason = TPathError::NoTrash;
    }
    return {TTrashOutcome::Failed, reason, {}};
}

} // namespace

TTrashResult MoveEntryToTrash(const TOpenFolder& parent, TNativeStringView name, TOpenFolder folder,
                              const fs::path& item, const TEntryStatus& status) {
    if (folder.IsOpen()) {
        // Linux moves the mounts below a folder with it, out of the user's sight.
        TFolderStack stack(std::move(folder), item);
        TFirstFailure failure;
        ListFolderTree(stack, failure);
        if (failure.Reason == TPathError::MountPoint ||
            failure.Reason == TPathError::MountUnknown) {
            return {TTrashOutcome::Refused, TPathError::HoldsMountPoint, failure.Path};
        }
        if (failure.Reason) {
            return {TTrashOutcome::Refused, failure.Reason, failure.Path};
        }
    }
    const auto parentPath = AbsoluteFolder(path_forms::NativeSplitLast(item.native()).Folder);
    TTrashFolder trash;
    if (const auto error = OpenTrashFor(parent, parentPath, trash)) {
        return Failed(error);
    }
    const std::string ownName(name);
    const auto info = TrashInfoText(InfoPath(parentPath / ownName, trash.TopFolder), LocalNow());
    const auto base = ownName.substr(0, kMaxNameBytes - kInfoExtension.size() - kCounterRoom);
    const int filesFd = trash.Files->Get();
    const int infoFd = trash.Info->Get();
    for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
        const auto trashName = attempt == 1 ? base : base + "." + std::to_string(attempt);
        const auto infoName = trashName + std::string(kInfoExtension);
        TFd infoFile(::openat(infoFd, infoName.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (infoFile.Get() < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return Failed(LastError());
        }
        struct stat taken {};
        if (::fstatat(filesFd, trashName.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
            ::unlinkat(infoFd, infoName.c_str(), 0);
            continue;
        }
        auto error = WriteAll(infoFile.Get(), info) ? std::error_code() : LastError();
        const auto closed = infoFile.Close();
        if (error || closed) {
            error = error ? error : closed;
            ::unlinkat(infoFd, infoName.c_str(), 0);
            return Failed(error);
        }
        if (MoveEntry(parent.Descriptor(), ownName.c_str(), filesFd, trashName.c_str()) != 0) {
            const auto moveError = LastError();
            ::unlinkat(infoFd, infoName.c_str(), 0);
            if (moveError == std::errc::file_exists) {
                continue;
            }
            return Failed(moveError);
        }
        // Something swapped in under the name since the check goes back where it was.
        struct stat moved {};
        if (::fstatat(filesFd, trashName.c_str(), &moved, AT_SYMLINK_NOFOLLOW) != 0 ||
            moved.st_dev != status.Identity.Device || moved.st_ino != status.Identity.Object) {
            MoveEntry(filesFd, trashName.c_str(), parent.Descriptor(), ownName.c_str());
            ::unlinkat(infoFd, infoName.c_str(), 0);
            return {TTrashOutcome::Changed, TPathError::Changed, {}};
        }
        return {};
    }
    return Failed(std::make_error_code(std::errc::file_exists));
}

} // namespace korvane::platform
