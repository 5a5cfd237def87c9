#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// Permanent deletion of one collected item, the only place where Korvane removes user files.
//
// The rules every backend keeps, because a mistake here loses data that is not the user's choice:
// - Nothing outside the collected item is touched. Links met inside a collected folder are removed
//   as links and never entered; a collected item that is itself a link is removed as a link, never
//   its target.
// - A collected folder is listed completely before its first file is deleted. The deletion then
//   walks the listing again from the collected folder down, reopening every folder relative to its
//   parent without following links and checking that it is still the folder that was listed; a
//   folder swapped since (for a link or another folder) is left alone and its listed files count
//   as failed.
// - Folders stay in place, emptied of the files that could be deleted.
// - Nothing is made writable first, so read-only files and files in use fail.
namespace korvane::platform {

// What a path named when it was shown to the user: a deletion that finds another object under the
// same path leaves it alone.
struct TItemIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Object = 0;
    bool operator==(const TItemIdentity&) const = default;
};

// Identity of the object the path names, the path's last component not followed if it is a link;
// empty when the path cannot be reached.
std::optional<TItemIdentity> ReadItemIdentity(const std::filesystem::path& path);

// Told the outcome of every file the deletion tries, on the deleting thread.
class IDeletionSink {
public:
    virtual void FileTried(bool deleted) = 0;

protected:
    ~IDeletionSink() = default;
};

enum class TItemOutcome {
    Done,       // the item was a file or folder and its files were tried
    Missing,    // nothing exists under the path any more; nothing was tried
    Changed,    // the path names another object than the identity given; nothing was tried
    Unreadable, // the item or its folder cannot be opened; nothing was tried
};

// Deletes the file under `item`, or every file below it when it is a folder. With `expected`
// given, the object under `item` must still have that identity.
TItemOutcome DeleteCollectedItem(const std::filesystem::path& item,
                                 const std::optional<TItemIdentity>& expected, IDeletionSink& sink);

} // namespace korvane::platform
