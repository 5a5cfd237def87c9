/*
 * Moves chosen entries of a source folder into a target folder, making any missing target folders.
 * Before anything changes, Survey walks the whole tree and collects refusals (mount points,
 * unreadable entries, pipes, devices), clashes and a lack of room, and any of these ends the call.
 * TMover then moves each entry: by one rename when source and target share a file system, or else
 * by copying, checking the copy and deleting the source, folder by folder. A TMover keeps one set
 * of buffers, the hard links still to be renamed and the first failing name for the whole move. If
 * a move fails, a second TMover in merge mode puts the moved entries back into the source.
 */
#include "platform/posix/FolderMove.h"

#include "platform/FolderReader.h"
#include "platform/PathErrors.h"
#include "platform/posix/OwnedFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace korvane::platform::posix {

namespace fs = std::filesystem;

namespace {

// One MiB: the unit of every read, write and comparison.
constexpr std::size_t kChunk = 1 << 20;
// Where the target's file system cannot make a nameless file, a copy is written under a hidden
// name first. Such a name left behind by a killed move is no file of the user's.
constexpr std::string_view kHiddenPrefix = ".korvane-move-";

using TInode = std::pair<std::uint64_t, std::uint64_t>;

// Device and inode together, since inode numbers repeat across file systems.
TInode InodeOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

bool SameObject(const struct stat& a, const struct stat& b) {
    return InodeOf(a) == InodeOf(b);
}

// Unchanged since `before` was read: the same object, size and modification time.
bool Unchanged(const struct stat& before, const struct stat& now) {
    return SameObject(before, now) && before.st_size == now.st_size &&
           before.st_mtim.tv_sec == now.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == now.st_mtim.tv_nsec;
}

// Example: "" and "a" give "a"; "a" and "b" give "a/b".
std::string Joined(const std::string& relative, const std::string& name) {
    return relative.empty() ? name : relative + "/" + name;
}

// Sorted, so entries are surveyed, moved and put back in name order. On a read error the partial
// list comes back, and the caller must check error.
std::vector<std::string> ListNames(const TOpenFolder& folder, std::error_code& error) {
    TFolderReader reader;
    reader.Start(folder);
    TFolderEntry entry;
    std::vector<std::string> names;
    while (reader.Next(entry)) {
        names.emplace_back(entry.Name);
    }
    error = reader.Error();
    std::sort(names.begin(), names.end());
    return names;
}

// Used only to word a refusal for an entry that is not a file, folder or link.
const char* KindText(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a pipe";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    return "of a kind that cannot be copied";
}

// What the check before a move learns: the room the files need and what stops the move.
struct TSurvey {
    // Allocated blocks times 512, not st_size, so a sparse file counts the room it takes rather
    // than its length.
    std::uint64_t Bytes = 0;
    // Every entry that could be examined, links and folders included, compared later with the free
    // inodes.
    std::uint64_t Entries = 0;
    // The regular files already counted, so a file with several names adds its blocks only once.
    std::set<TInode> Files;
    // Each entry reads "relative path: reason".
    std::vector<std::string> Refusals;
};

void Refuse(TSurvey& survey, const std::string& name, const std::string& reason) {
    survey.Refusals.push_back(name + ": " + reason);
}

// Shared by Survey and by the check on the source folder itself.
constexpr const char* kMountText =
    "a mount point (another file system or folder is mounted here); unmount it or move it "
    "elsewhere first";

// Walks the whole tree without stopping at the first refusal, so the user sees every problem at
// once. Entries that pass add to Bytes and Entries.
void Survey(const TOpenFolder& folder, const std::string& relative,
            const std::vector<std::string>& names, TSurvey& survey) {
    for (const auto& name : names) {
        const auto path = Joined(relative, name);
        struct stat status {};
        if (::fstatat(folder.Descriptor(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            Refuse(survey, path, ErrorText(LastError()));
            continue;
        }
        ++survey.Entries;
        if (S_ISDIR(status.st_mode)) {
            std::error_code error;
            const auto sub = folder.OpenSubfolder(name, error);
            // Mount points are refused before anything else, so their contents are never listed.
            if (error == TPathError::MountPoint || error == TPathError::MountUnknown) {
                Refuse(survey, path, kMountText);
                continue;
            }
            if (error) {
                Refuse(survey, path, ErrorText(error));
                continue;
            }
            // Its entries are deleted once copied, and a folder's own name moves with it.
            if (::faccessat(sub.Descriptor(), ".", R_OK | W_OK | X_OK, AT_EACCESS) != 0) {
                Refuse(survey, path, "the folder cannot be read or changed");
                continue;
            }
            // The folder's own blocks count too, since a copy makes a new folder.
            survey.Bytes += static_cast<std::uint64_t>(status.st_blocks) * 512;
            const auto subNames = ListNames(sub, error);
            if (error) {
                Refuse(survey, path, ErrorText(error));
                continue;
            }
            Survey(sub, path, subNames, survey);
        } else if (S_ISREG(status.st_mode)) {
            // Opening the file, then closing it straight away, shows it can be read before any
            // copy starts.
            const int fd = ::openat(folder.Descriptor(), name.c_str(),
                                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) {
                Refuse(survey, path, ErrorText(LastError()));
                continue;
            }
            ::close(fd);
            // insert returns false for a second name of the same file.
            if (survey.Files.insert(InodeOf(status)).second) {
                survey.Bytes += static_cast<std::uint64_t>(status.st_blocks) * 512;
            }
        } else if (!S_ISLNK(status.st_mode)) {
            Refuse(survey, path,
                   std::string("it is ") + KindText(status.st_mode) +
                       "; only files, folders and links can be moved");
        }
    }
}

// The room a copy needs on the target's file system, or a refusal that says what is missing.
std::string SpaceRefusal(const fs::path& targetFolder, const TSurvey& survey) {
    // If statvfs fails, there is no refusal: the room cannot be known.
    struct statvfs space {};
    if (::statvfs(targetFolder.c_str(), &space) != 0) {
        return {};
    }
    // Example: 1000 blocks free to the user at 4096 bytes each gives 4096000 bytes.
    const auto free = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
    if (survey.Bytes > free) {
        return "the files take " + std::to_string(survey.Bytes) +
               " bytes and the new location has " + std::to_string(free) + " bytes free";
    }
    // File systems that count no inodes say 0 for all of them.
    if (space.f_files != 0 && survey.Entries > space.f_favail) {
        return "the folder holds " + std::to_string(survey.Entries) +
               " entries and the new location has room for " + std::to_string(space.f_favail);
    }
    return {};
}

// Two buffers of kChunk bytes, made once for a whole move: made and zeroed for each file, they
// cost more than the copy of a small one.
struct TBuffers {
    // make_unique_for_overwrite leaves the bytes unset, which is enough because every use writes
    // before it reads.
    std::unique_ptr<char[]> First = std::make_unique_for_overwrite<char[]>(kChunk);
    std::unique_ptr<char[]> Second = std::make_unique_for_overwrite<char[]>(kChunk);
};

// Compares the two open files from offset 0, size first. Example: 2.5 MiB is compared in chunks of
// 1, 1 and 0.5 MiB. A short read counts as different.
bool SameContent(int first, int second, TBuffers& buffers) {
    struct stat a {};
    struct stat b {};
    if (::fstat(first, &a) != 0 || ::fstat(second, &b) != 0 || a.st_size != b.st_size) {
        return false;
    }
    char* bufferA = buffers.First.get();
    char* bufferB = buffers.Second.get();
    // The loop never runs for two empty files, which therefore match.
    for (off_t offset = 0; offset < a.st_size;) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(kChunk, a.st_size - offset));
        if (::pread(first, bufferA, want, offset) != static_cast<ssize_t>(want) ||
            ::pread(second, bufferB, want, offset) != static_cast<ssize_t>(want) ||
            std::memcmp(bufferA, bufferB, want) != 0) {
            return false;
        }
        offset += static_cast<off_t>(want);
    }
    return true;
}

// Copies the data of `size` bytes, leaving holes where the source has them, then reads back what
// was written and compares it with the source.
std::error_code CopyData(int in, int out, off_t size, TBuffers& buffers) {
    char* buffer = buffers.First.get();
    char* check = buffers.Second.get();
    // The ranges of data written, kept so that only they are read back afterwards.
    std::vector<std::pair<off_t, off_t>> pieces;
    for (off_t position = 0; position < size;) {
        // SEEK_DATA gives the next offset at or after position that holds data.
        off_t data = ::lseek(in, position, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) {
                break; // a hole up to the end
            }
            // Other errors, such as a file system without SEEK_DATA, copy the rest as one piece.
            data = position; // no hole support: all of it is data
        }
        // Data past the size taken when the file was opened is not copied. A later change is
        // caught by Unchanged.
        if (data >= size) {
            break;
        }
        // Example: size 10000, data at 0 and a hole at 4096 gives the piece [0, 4096). A later
        // SEEK_DATA at 8192 with its hole at the end gives [8192, 10000).
        off_t end = ::lseek(in, data, SEEK_HOLE);
        end = end < 0 ? size : std::min(end, size);
        for (off_t offset = data; offset < end;) {
            const auto want = static_cast<std::size_t>(std::min<off_t>(kChunk, end - offset));
            const auto got = ::pread(in, buffer, want, offset);
            if (got < 0) {
                return LastError();
            }
            if (got == 0) {
                return TPathError::Changed; // shorter than when it was opened
            }
            // pwrite may write less than asked, so the rest is written from where it stopped.
            for (ssize_t done = 0; done < got;) {
                const auto put = ::pwrite(out, buffer + done, got - done, offset + done);
                if (put < 0) {
                    return LastError();
                }
                done += put;
            }
            offset += got;
        }
        pieces.emplace_back(data, end);
        position = end;
    }
    // Setting the length keeps a trailing hole at the right size, and the data is flushed before
    // it is compared.
    if (::ftruncate(out, size) != 0 || ::fsync(out) != 0) {
        return LastError();
    }
    // Holes need no check: the target's are the parts never written, which read as zeros.
    for (const auto& [begin, end] : pieces) {
        for (off_t offset = begin; offset < end;) {
            const auto want = static_cast<std::size_t>(std::min<off_t>(kChunk, end - offset));
            // Each piece is read from both files and compared byte for byte. A mismatch or short
            // read gives io_error.
            if (::pread(in, buffer, want, offset) != static_cast<ssize_t>(want) ||
                ::pread(out, check, want, offset) != static_cast<ssize_t>(want) ||
                std::memcmp(buffer, check, want) != 0) {
                return std::make_error_code(std::errc::io_error);
            }
            offset += static_cast<off_t>(want);
        }
    }
    return {};
}

// Moves one entry at a time, calling itself for folders. It keeps state across the whole move: the
// first failing name, notes, the hard links still to be renamed and the copy buffers.
class TMover {
public:
    TMover(bool copy, bool merge, int targetRoot)
        : Copy(copy), FMerge(merge), FTargetRoot(targetRoot) {}

    // False means each entry is first tried as one rename. The caller sets it to true when a
    // rename crosses devices.
    bool Copy;
    // Called with each entry's relative path before it is moved, folders included.
    std::function<void(const std::string& relative)> Progress;
    // The first path passed to Fail. Because folders call it only after their children, this is
    // the deepest failing path.
    std::string FailedName;
    // Attributes that could not be kept on a copy. They do not fail the move.
    std::vector<std::string> Notes;
    // Raised in DeleteSource for each non-folder entry removed, and in MoveFile for each file
    // renamed there.
    std::uint64_t Files = 0;

    std::error_code Move(const TOpenFolder& from, int to, const std::string& name,
                         const std::string& relative);

private:
    // Returns error unchanged, so a caller can write "return Fail(...)".
    std::error_code Fail(const std::error_code& error, const std::string& relative) {
        if (FailedName.empty()) {
            FailedName = relative;
        }
        return error;
    }
    std::error_code MoveFolder(const TOpenFolder& from, int to, const std::string& name,
                               const std::string& relative, const struct stat& listed);
    std::error_code MoveFile(const TOpenFolder& from, int to, const std::string& name,
                             const std::string& relative, const struct stat& listed);
    std::error_code MoveLink(const TOpenFolder& from, int to, const std::string& name,
                             const std::string& relative, const struct stat& listed);
    std::error_code CopyFile(int in, const struct stat& opened, int to, const std::string& name,
                             const std::string& relative);
    std::error_code DeleteSource(int from, const std::string& name, const struct stat& moved,
                                 const std::string& relative, int flags = 0);
    void CopyAttributes(int in, int out, const struct stat& status, const std::string& relative);

    bool FMerge;
    // The target's top folder. Paths kept in FLinks are relative to it when linkat adds further
    // names.
    int FTargetRoot;
    // Files with more than one name, by their source identity: the first name they got in the
    // target, relative to its top, and how many of their names are still to come. Forgotten after
    // the last, so that an identity the system gives again to a new file is not taken for them.
    struct TLinked {
        std::string Path;
        nlink_t NamesLeft = 0;
    };
    std::map<TInode, TLinked> FLinks;
    // Counts hidden names, which carry the process id as well, so each is new within one move.
    unsigned FHidden = 0;
    TBuffers FBuffers;
};

// Finds the kind of an entry and moves it, always by relative name under an open folder
// descriptor, so a renamed ancestor does not send it elsewhere.
std::error_code TMover::Move(const TOpenFolder& from, int to, const std::string& name,
                             const std::string& relative) {
    if (FMerge && name.starts_with(kHiddenPrefix)) {
        // The part copy of a move that was killed: nothing to keep.
        ::unlinkat(from.Descriptor(), name.c_str(), 0);
        return {};
    }
    struct stat listed {};
    if (::fstatat(from.Descriptor(), name.c_str(), &listed, AT_SYMLINK_NOFOLLOW) != 0) {
        return Fail(LastError(), relative);
    }
    if (Progress) {
        Progress(relative);
    }
    // One rename moves the whole entry, a folder's tree included, and never replaces what is at
    // the target. Only an existing name while merging goes on to the merge below. A cross-device
    // error goes back to the caller.
    if (!Copy) {
        if (::renameat2(from.Descriptor(), name.c_str(), to, name.c_str(), RENAME_NOREPLACE) == 0) {
            return {};
        }
        if (errno != EEXIST || !FMerge) {
            return Fail(LastError(), relative);
        }
    }
    if (S_ISDIR(listed.st_mode)) {
        return MoveFolder(from, to, name, relative, listed);
    }
    if (S_ISREG(listed.st_mode)) {
        return MoveFile(from, to, name, relative, listed);
    }
    if (S_ISLNK(listed.st_mode)) {
        return MoveLink(from, to, name, relative, listed);
    }
    return Fail(TPathError::NotARegularFile, relative);
}

// Opens the source folder, makes or, when merging, reuses the target folder, moves each child into
// it, then removes the emptied source folder.
std::error_code TMover::MoveFolder(const TOpenFolder& from, int to, const std::string& name,
                                   const std::string& relative, const struct stat& listed) {
    std::error_code error;
    const auto source = from.OpenSubfolder(name, error);
    if (error) {
        return Fail(error, relative);
    }
    // Guards against the name being given to another folder between the stat in Move and this
    // open.
    if (source.Identity() != TItemIdentity{InodeOf(listed).first, InodeOf(listed).second}) {
        return Fail(TPathError::Changed, relative);
    }
    // Made private at first. The source's mode, owner and times follow once it is filled.
    const bool made = ::mkdirat(to, name.c_str(), 0700) == 0;
    if (!made && (errno != EEXIST || !FMerge)) {
        return Fail(LastError(), relative);
    }
    TFd target(::openat(to, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (target.Get() < 0) {
        return Fail(LastError(), relative);
    }
    const auto names = ListNames(source, error);
    if (error) {
        return Fail(error, relative);
    }
    // The first failing child ends the folder. Its failure was already recorded by Fail.
    for (const auto& child : names) {
        error = Move(source, target.Get(), child, Joined(relative, child));
        if (error) {
            return error;
        }
    }
    // Last, so that the entries just made do not change the folder's times again. A folder that
    // was there already keeps its own.
    if (made) {
        CopyAttributes(source.Descriptor(), target.Get(), listed, relative);
    }
    // AT_REMOVEDIR removes only an empty folder, so a folder with anything left in it stays.
    return DeleteSource(from.Descriptor(), name, listed, relative, AT_REMOVEDIR);
}

// Moves one regular file: drops it if merging onto an identical file, renames it, adds a further
// name to a hard-linked file already copied, or copies it afresh. Then it deletes the source.
std::error_code TMover::MoveFile(const TOpenFolder& from, int to, const std::string& name,
                                 const std::string& relative, const struct stat& listed) {
    TFd in(::openat(from.Descriptor(), name.c_str(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (in.Get() < 0 || ::fstat(in.Get(), &opened) != 0) {
        return Fail(LastError(), relative);
    }
    if (!SameObject(opened, listed) || !S_ISREG(opened.st_mode)) {
        return Fail(TPathError::Changed, relative);
    }
    struct stat there {};
    // A name already in the target is accepted only when merging onto a regular file with the same
    // bytes. Then only the source goes.
    if (::fstatat(to, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!FMerge || !S_ISREG(there.st_mode)) {
            return Fail(std::make_error_code(std::errc::file_exists), relative);
        }
        TFd existing(
            ::openat(to, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (existing.Get() < 0 || !SameContent(in.Get(), existing.Get(), FBuffers)) {
            return Fail(std::make_error_code(std::errc::file_exists), relative);
        }
        return DeleteSource(from.Descriptor(), name, opened, relative);
    }
    // Reached when Move's rename met an existing name while merging.
    if (!Copy) {
        // Gone from the target since the rename found it there.
        if (::renameat2(from.Descriptor(), name.c_str(), to, name.c_str(), RENAME_NOREPLACE) != 0) {
            return Fail(LastError(), relative);
        }
        ++Files;
        return {};
    }
    // Looked up whatever the count of names says now: the names copied before are gone.
    const auto link = FLinks.find(InodeOf(opened));
    if (link != FLinks.end()) {
        // Example: a file with st_nlink 3 is copied once and kept with NamesLeft 2. Its next two
        // names become links to that copy, and after the second it is forgotten.
        if (::linkat(FTargetRoot, link->second.Path.c_str(), to, name.c_str(), 0) != 0) {
            return Fail(LastError(), relative);
        }
        if (--link->second.NamesLeft == 0) {
            FLinks.erase(link);
        }
    } else {
        const auto error = CopyFile(in.Get(), opened, to, name, relative);
        if (error) {
            return Fail(error, relative);
        }
        // The count of names is read after the copy, so a file with one name is never kept.
        if (opened.st_nlink > 1) {
            FLinks.emplace(InodeOf(opened),
                           TLinked{relative, static_cast<nlink_t>(opened.st_nlink - 1)});
        }
    }
    return DeleteSource(from.Descriptor(), name, opened, relative);
}

// Recreates a symbolic link with the same text, or when merging accepts an existing link whose
// text is the same. Then it deletes the source link.
std::error_code TMover::MoveLink(const TOpenFolder& from, int to, const std::string& name,
                                 const std::string& relative, const struct stat& listed) {
    // A link's st_size is the length of its text. One byte more shows whether it grew since.
    std::string text(static_cast<std::size_t>(listed.st_size) + 1, '\0');
    const auto length = ::readlinkat(from.Descriptor(), name.c_str(), text.data(), text.size());
    if (length < 0) {
        return Fail(LastError(), relative);
    }
    if (static_cast<std::size_t>(length) >= text.size()) {
        return Fail(TPathError::Changed, relative);
    }
    text.resize(static_cast<std::size_t>(length));
    if (::symlinkat(text.c_str(), to, name.c_str()) != 0) {
        if (errno != EEXIST || !FMerge) {
            return Fail(LastError(), relative);
        }
        // One byte more than the text, so a longer existing link reads as a mismatch.
        std::string existing(text.size() + 1, '\0');
        if (::readlinkat(to, name.c_str(), existing.data(), existing.size()) !=
            static_cast<ssize_t>(text.size())) {
            return Fail(std::make_error_code(std::errc::file_exists), relative);
        }
        existing.resize(text.size());
        if (existing != text) {
            return Fail(std::make_error_code(std::errc::file_exists), relative);
        }
    } else {
        // Owner and times where the system lets them be set; a link's mode means nothing.
        (void)::fchownat(to, name.c_str(), listed.st_uid, listed.st_gid, AT_SYMLINK_NOFOLLOW);
        const timespec times[2] = {listed.st_atim, listed.st_mtim};
        (void)::utimensat(to, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    return DeleteSource(from.Descriptor(), name, listed, relative);
}

// Copies into a nameless file, or else a hidden one, and gives it its name only once the data is
// checked, the attributes are set and the source is found unchanged.
std::error_code TMover::CopyFile(int in, const struct stat& opened, int to, const std::string& name,
                                 const std::string& relative) {
    // A nameless file gets its name only once it is complete, so a move killed half way leaves
    // no part copy under the file's name.
    std::string hidden;
    // O_TMPFILE makes an unnamed file in the target folder.
    int fd = ::openat(to, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Example: process 1234 gives the hidden name kHiddenPrefix + "1234-1" for its first such
        // file.
        hidden = std::string(kHiddenPrefix) + std::to_string(::getpid()) + "-" +
                 std::to_string(++FHidden);
        // O_EXCL refuses an existing name instead of writing over it.
        fd = ::openat(to, hidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            return LastError();
        }
    }
    TFd out(fd);
    auto error = CopyData(in, out.Get(), opened.st_size, FBuffers);
    if (!error) {
        CopyAttributes(in, out.Get(), opened, relative);
        struct stat now {};
        if (::fstat(in, &now) != 0 || !Unchanged(opened, now)) {
            error = TPathError::Changed; // written to while it was copied
        }
    }
    if (!error) {
        if (hidden.empty()) {
            // Linking the descriptor's /proc entry with AT_SYMLINK_FOLLOW gives the nameless file
            // its name. linkat does not replace an existing name.
            const auto self = "/proc/self/fd/" + std::to_string(out.Get());
            if (::linkat(AT_FDCWD, self.c_str(), to, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                error = LastError();
            }
        } else if (::renameat2(to, hidden.c_str(), to, name.c_str(), RENAME_NOREPLACE) != 0) {
            error = LastError();
        } else {
            // Now the file's real name, so it must not be removed below.
            hidden.clear();
        }
    }
    // A close that fails after the file got its name leaves it unreliable, so the name is removed
    // again.
    const auto closeError = out.Close();
    if (!error && closeError) {
        ::unlinkat(to, name.c_str(), 0);
        error = closeError;
    }
    // A hidden name still set means the copy failed, so the part copy goes.
    if (!hidden.empty()) {
        ::unlinkat(to, hidden.c_str(), 0);
    }
    return error;
}

// Removes a source entry only if it is still what was moved. flags is AT_REMOVEDIR for folders.
std::error_code TMover::DeleteSource(int from, const std::string& name, const struct stat& moved,
                                     const std::string& relative, int flags) {
    struct stat now {};
    if (::fstatat(from, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        return Fail(LastError(), relative);
    }
    // Only what was copied and compared goes: not another object put under its name since, nor
    // the same file written to after the copy.
    if (flags == AT_REMOVEDIR ? !SameObject(moved, now) : !Unchanged(moved, now)) {
        return Fail(TPathError::Changed, relative);
    }
    if (::unlinkat(from, name.c_str(), flags) != 0) {
        return Fail(LastError(), relative);
    }
    if (flags == 0) {
        ++Files;
    }
    return {};
}

// Gives the copy the source's owner, mode, extended attributes and times. Failures become notes
// rather than errors.
void TMover::CopyAttributes(int in, int out, const struct stat& status,
                            const std::string& relative) {
    // The owner first: a change of owner clears the set-user and set-group bits. Where the user
    // may not give a file away, the copy is the user's, as with `cp -a`.
    (void)::fchown(out, status.st_uid, status.st_gid);
    // 07777 keeps the permission, set-user, set-group and sticky bits, and drops the type.
    if (::fchmod(out, status.st_mode & 07777) != 0) {
        Notes.push_back(relative +
                        ": its permissions could not be kept: " + ErrorText(LastError()));
    }
    // A first call with no buffer asks for the size of the list of names.
    const auto listLength = ::flistxattr(in, nullptr, 0);
    if (listLength > 0) {
        std::string names(static_cast<std::size_t>(listLength), '\0');
        const auto got = ::flistxattr(in, names.data(), names.size());
        // The list may have shrunk between the two calls. A failed second call leaves no names.
        names.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        // The names follow one another, each ended by a NUL.
        for (std::size_t begin = 0; begin < names.size();) {
            const std::string attribute(names.c_str() + begin);
            begin += attribute.size() + 1;
            const auto size = ::fgetxattr(in, attribute.c_str(), nullptr, 0);
            std::string value(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
            if (size < 0 ||
                ::fgetxattr(in, attribute.c_str(), value.data(), value.size()) != size ||
                ::fsetxattr(out, attribute.c_str(), value.data(), value.size(), 0) != 0) {
                Notes.push_back(relative + ": the extended attribute " + attribute +
                                " could not be kept: " + ErrorText(LastError()));
            }
        }
    }
    // Set last, after the mode and attributes, so nothing else changes them again.
    const timespec times[2] = {status.st_atim, status.st_mtim};
    if (::futimens(out, times) != 0) {
        Notes.push_back(relative + ": its times could not be kept: " + ErrorText(LastError()));
    }
}

// The folders of path that do not exist yet, outermost first, and the folder that does.
std::vector<fs::path> MissingFolders(const fs::path& path, fs::path& existing) {
    std::vector<fs::path> missing;
    existing = path;
    struct stat status {};
    while (::lstat(existing.c_str(), &status) != 0 && existing != existing.root_path()) {
        missing.insert(missing.begin(), existing);
        existing = existing.parent_path();
    }
    return missing;
}

// Example: {"a", "b"} gives "a, b".
std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        text += text.empty() ? name : ", " + name;
    }
    return text;
}

} // namespace

// Checks everything first and returns refusals and clashes without changing anything. It then
// makes the missing target folders, moves each name, removes the emptied source, and on a failure
// puts moved entries back unless merging.
TFolderMoveReport MoveFolderContents(const fs::path& source, const fs::path& target,
                                     const TFolderMoveOptions& options,
                                     const TBeforeFirstMove& beforeFirstMove) {
    TFolderMoveReport report;
    // Each call returns a copy of the report with the error and failing name set.
    const auto fail = [&report](const std::error_code& error, const fs::path& name) {
        report.Error = error;
        report.FailedName = name.string();
        return report;
    };
    struct stat sourceStatus {};
    // A missing source has nothing to move: the report comes back as it was made.
    if (::lstat(source.c_str(), &sourceStatus) != 0) {
        return errno == ENOENT ? report : fail(LastError(), source);
    }
    std::error_code error;
    const auto from = TOpenFolder::OpenPath(source, error);
    if (error) {
        return fail(error, source);
    }
    const auto above = from.OpenParent(error);
    // An error opening the parent skips this check. The source's own mount point is checked here
    // because Survey checks only the folders below it.
    if (!error && above.IsMountRootBelow(from)) {
        report.Refusals.push_back(source.string() + ": " + kMountText);
        return report;
    }
    auto names = ListNames(from, error);
    if (error) {
        return fail(error, source);
    }
    if (!options.Names.empty()) {
        // Keeps only listed names that exist. A listed name not in the source is dropped without a
        // word.
        std::erase_if(names, [&options](const std::string& name) {
            return std::find(options.Names.begin(), options.Names.end(), name) ==
                   options.Names.end();
        });
    }
    fs::path existing;
    const auto missing = MissingFolders(target, existing);
    struct stat targetStatus {};
    // stat follows links, so a link to a folder counts as an existing folder.
    if (::stat(existing.c_str(), &targetStatus) != 0) {
        return fail(LastError(), existing);
    }
    if (!S_ISDIR(targetStatus.st_mode)) {
        return fail(std::make_error_code(std::errc::not_a_directory), existing);
    }
    TSurvey survey;
    // The source must be writable for its entries to be removed, which matters only when something
    // is moved.
    if (!names.empty() &&
        ::faccessat(from.Descriptor(), ".", R_OK | W_OK | X_OK, AT_EACCESS) != 0) {
        Refuse(survey, source.string(), "the folder cannot be read or changed");
    }
    Survey(from, {}, names, survey);
    report.Refusals = std::move(survey.Refusals);
    // A target made by this call is empty, and a merge joins existing names, so clashes are sought
    // only otherwise.
    if (missing.empty() && !options.Merge) {
        for (const auto& name : names) {
            struct stat status {};
            if (::lstat((target / name).c_str(), &status) == 0) {
                report.Clashes.push_back(name);
            }
        }
    }
    // A rename cannot cross devices, so different devices mean a copy.
    bool copy = options.AlwaysCopy || targetStatus.st_dev != sourceStatus.st_dev;
    if (copy && !options.Merge) {
        const auto room = SpaceRefusal(existing, survey);
        if (!room.empty()) {
            report.Refusals.push_back(target.string() + ": " + room);
        }
    }
    // Nothing on disk has been changed up to here.
    if (!report.Success()) {
        return report;
    }
    report.Names = names;
    if (beforeFirstMove) {
        // Gets the final names before any folder is made. An error ends the move with nothing
        // changed.
        error = beforeFirstMove(names);
        if (error) {
            return fail(error, target);
        }
    }
    std::vector<fs::path> made;
    for (const auto& folder : missing) {
        // Made outermost first. On a failure, made holds those to remove again.
        if (::mkdir(folder.c_str(), 0777) != 0) {
            error = LastError();
            break;
        }
        made.push_back(folder);
    }
    const auto removeMade = [&made] {
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            ::rmdir(it->c_str());
        }
    };
    if (error) {
        removeMade();
        // Example: with three missing folders and one made, missing[1] is the one that failed.
        return fail(error, made.empty() ? missing.front() : missing[made.size()]);
    }
    const auto to = TOpenFolder::OpenPath(target, error);
    if (error) {
        removeMade();
        return fail(error, target);
    }

    TMover mover(copy, options.Merge, to.Descriptor());
    mover.Progress = options.Progress;
    std::size_t tried = 0;
    for (; tried < names.size(); ++tried) {
        error = mover.Move(from, to.Descriptor(), names[tried], names[tried]);
        if (error == std::errc::cross_device_link && !mover.Copy) {
            // A bind mount of the same file system: one device, yet no rename between them.
            mover.Copy = true;
            mover.FailedName.clear();
            // The room is checked now against the target, because the renames that copies replace
            // needed none.
            const auto room = SpaceRefusal(target, survey);
            error = room.empty() ? mover.Move(from, to.Descriptor(), names[tried], names[tried])
                                 : std::make_error_code(std::errc::no_space_on_device);
        }
        if (error) {
            break;
        }
    }
    report.FilesMoved = mover.Files;
    report.Notes = std::move(mover.Notes);
    if (!error) {
        // The emptied folder goes, as a move would take it; one that is not empty stays.
        ::rmdir(source.c_str());
        return report;
    }
    report.Error = error;
    report.FailedName = mover.FailedName;
    if (options.Merge) {
        // Finishing or undoing an earlier move: nothing of this one to put back.
        return report;
    }
    // Put back what moved, tried entry included, joining what is still in the source.
    TMover back(copy, true, from.Descriptor());
    std::vector<std::string> stranded;
    // Includes the entry being moved when the failure came, since part of it may be in the target.
    for (std::size_t i = 0; i <= tried && i < names.size(); ++i) {
        struct stat status {};
        // An entry not in the target has nothing to put back.
        if (::fstatat(to.Descriptor(), names[i].c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (back.Move(to, from.Descriptor(), names[i], names[i])) {
            stranded.push_back(names[i]);
        }
    }
    report.Stranded = stranded;
    if (stranded.empty()) {
        report.PutBack = true;
        // rmdir removes only the made folders that are empty again.
        removeMade();
        report.Notes.push_back("Everything that had moved was put back: all files are in " +
                               source.string() + ".");
    } else {
        report.Notes.push_back("These are still in " + target.string() +
                               ", whole or in part: " + Listed(stranded) +
                               ". Everything else is in " + source.string() + ".");
    }
    return report;
}

} // namespace korvane::platform::posix
