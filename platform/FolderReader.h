#pragma once

#include "base/NativeString.h"
#include "platform/ItemIdentity.h"
#include "platform/SizeMeasure.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

// The platform layer: each header names one OS concern (drives, folders, deletion, the trash,
// known folders, the registry, shell actions, ...) and `posix/` and `windows/` implement it; a
// concern only one OS has lives under that OS's folder alone. Everything above reaches the OS
// through here and nowhere else. It may use base only.
//
// The one way Korvane opens and reads folders: the walk, the listing of a level and the deletion
// all go through here, so the rules below hold for each of them.
//
// - A folder is never opened through a link: not in its last component, not on the way to it.
// - A subfolder on another file system or behind a mount point of the same file system (a bind
//   mount) is not opened; mount points are refused even where the system lacks the call that
//   refuses them in one step.
// - An open folder owns its descriptor (POSIX) or handle and path (Windows).
namespace korvane::platform {

enum class TEntryKind : std::uint8_t {
    File,   // a regular file
    Folder, // a real folder; not yet known to be on the same file system
    Other,  // a link, a device, a pipe, a socket or anything else that is never entered
};

struct TFolderEntry {
    TNativeStringView Name;
    TEntryKind Kind = TEntryKind::Other;
    // The file's size where the listing gives it for free (Windows); -1 where only a status
    // call would tell (POSIX), which ReadFileSize makes.
    std::int64_t Size = -1;
};

// What a status call tells of one entry.
struct TEntryStatus {
    TEntryKind Kind = TEntryKind::Other;
    std::int64_t Length = 0;
    // The bytes the volume allocated to it.
    std::int64_t Allocated = 0;
    std::uint64_t Links = 1;
    TItemIdentity Identity;

    std::int64_t Size(TSizeMeasure measure) const {
        return measure == TSizeMeasure::Allocated ? Allocated : Length;
    }
};

// Whether others may rename or remove a folder while it is open. Windows refuses them for a held
// folder, so a path through held folders keeps naming what was opened; POSIX has no such lock,
// and there the identity checks alone guard the way.
enum class TFolderHold : std::uint8_t { Shared, Held };

class TOpenFolder {
public:
    TOpenFolder() = default;
    ~TOpenFolder();
    TOpenFolder(TOpenFolder&& other) noexcept;
    TOpenFolder& operator=(TOpenFolder&& other) noexcept;
    TOpenFolder(const TOpenFolder&) = delete;
    TOpenFolder& operator=(const TOpenFolder&) = delete;

    // Opens the folder the absolute or relative path names. No component may be a link or "."
    // or ".."; mount points on the way are crossed, since that is how the path was given. A
    // trailing delimiter changes nothing: the last component is not followed either way.
    static TOpenFolder OpenPath(const std::filesystem::path& path, std::error_code& error,
                                TFolderHold hold = TFolderHold::Shared);

    // Opens the subfolder `name`, refusing a link, another file system and any mount point. It is
    // held as this folder is.
    TOpenFolder OpenSubfolder(TNativeStringView name, std::error_code& error) const;

    // Opens the folder this one is in, whatever it is now; the caller checks its identity.
    TOpenFolder OpenParent(std::error_code& error) const;

    // True when the subfolder `name`, open as `child`, is the root of a mount: the check that
    // OpenSubfolder makes, for a folder that was opened another way.
    bool IsMountRootBelow(const TOpenFolder& child) const;

    bool IsOpen() const;
    TItemIdentity Identity() const { return FIdentity; }

    // The status of `name` in this folder, its last component not followed.
    std::error_code ReadStatus(TNativeStringView name, TEntryStatus& status) const;

    // Removes the file, link or other non-folder entry `name`; a folder is never removed.
    std::error_code RemoveFile(TNativeStringView name) const;
    // Removes the subfolder `name` when it is empty and still the folder `expected` names; a
    // folder with anything in it, a link or another object stays.
    std::error_code RemoveEmptyFolder(TNativeStringView name, const TItemIdentity& expected) const;

#if defined(_WIN32)
    const std::wstring& Path() const {
        return FPath;
    }
    // Takes over a folder handle that the Windows backend opened and checked.
    static TOpenFolder Adopt(void* handle, std::wstring path, TItemIdentity identity,
                             TFolderHold hold);
#else
    int Descriptor() const {
        return FFd;
    }
#endif

private:
    friend class TFolderReader;
    void Close();

    TItemIdentity FIdentity;
#if defined(_WIN32)
    void* FHandle = nullptr;
    std::wstring FPath; // long form, no trailing delimiter except at a drive root
    TFolderHold FHold = TFolderHold::Shared;
#else
    int FFd = -1;
#endif
};

// Reads the entries of open folders, "." and ".." left out, in the order the file system gives
// them. One reader serves many folders in turn and keeps its buffer between them.
class TFolderReader {
public:
    TFolderReader();
    ~TFolderReader();
    TFolderReader(const TFolderReader&) = delete;
    TFolderReader& operator=(const TFolderReader&) = delete;

    // Starts on `folder`, which must outlive the reading. A folder is read once, as opened: its
    // descriptor keeps the reading's position.
    void Start(const TOpenFolder& folder);
    // The next entry, valid until the next call; false at the end or when reading failed, which
    // Error then tells. An error part way keeps the entries read up to there.
    bool Next(TFolderEntry& entry);
    std::error_code Error() const { return FError; }

private:
    struct TState;
    std::unique_ptr<TState> FState;
    std::error_code FError;
};

} // namespace korvane::platform
