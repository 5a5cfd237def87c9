#pragma once

#include "platform/ItemIdentity.h"

#include <filesystem>
#include <optional>
#include <system_error>

// Permanent deletion of one collected item, the only place where Korvane removes user files.
//
// The rules every system keeps, because a mistake here loses data that is not the user's choice:
// - Nothing outside the collected item is touched. The path to the item must not lead through a
//   link nor have "." or ".." components; the root of a file system is never an item. Links met
//   inside a collected folder are removed as links and never entered; a collected item that is
//   itself a link is removed as a link, never its target. Mount points inside a collected folder,
//   bind mounts of the same file system included, are never entered; each is a failure, since
//   what lies below it stays.
// - A collected folder is listed completely before its first file is deleted. The deletion then
//   walks the listing again from the collected folder down, reopening every folder from its
//   parent by the folder reader's rules and checking that it is still the folder that was
//   listed; a folder swapped since (for a link or another folder) is left alone and its listed
//   files count as failed.
// - At most a bounded number of folders is open at once, at any depth.
// - A folder at or below the collected item goes only once the deletion has taken everything it
//   listed in it, and only while it is empty and still the folder listed; any other stays in
//   place, emptied of the files that could be deleted. Nothing above the collected item goes.
// - Nothing is made writable first, so read-only files and files in use fail.
namespace korvane::platform {

// Told the outcome of every file the deletion tries, on the deleting thread. A folder below the
// item that could not be listed or is a mount point counts as one failure, named by its path.
class IDeletionSink {
public:
    virtual void FileDeleted() = 0;
    virtual void FileFailed(const std::filesystem::path& path, const std::error_code& reason) = 0;
    // A folder the deletion emptied of all it listed but could not remove (something came into it
    // since, say). Not a failure: the files collected are gone.
    virtual void FolderLeft(const std::filesystem::path& path, const std::error_code& reason) = 0;

protected:
    ~IDeletionSink() = default;
};

enum class TItemOutcome {
    Done,       // the item was a file or folder and its files and emptied folders were tried
    Missing,    // nothing exists under the path any more; nothing was tried
    Changed,    // the path names another object than the identity given; nothing was tried
    Unreadable, // the item cannot be opened or is refused by the rules above; nothing was tried
};

struct TItemResult {
    TItemOutcome Outcome = TItemOutcome::Done;
    std::error_code Reason; // for every outcome but Done
    bool operator==(TItemOutcome outcome) const { return Outcome == outcome; }
};

// Deletes the file under `item`, or every file below it and then the folders it emptied when it
// is a folder. With `expected` given, the object under `item` must still have that identity.
TItemResult DeleteCollectedItem(const std::filesystem::path& item,
                                const std::optional<TItemIdentity>& expected, IDeletionSink& sink);

} // namespace korvane::platform
