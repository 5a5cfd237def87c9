#pragma once

#include "platform/ItemIdentity.h"

#include <filesystem>
#include <optional>
#include <system_error>

// Moving one collected item to the trash (the recycle bin on Windows), the undoable counterpart
// of the permanent deletion, keeping its rules (platform/ItemDeletion.h): the path to the item
// must not lead through a link nor have "." or ".." components, the root of a file system is
// never an item, an item that names another object than the one collected is left alone, and a
// collected link goes as the link.
//
// The item moves whole or not at all, and only within its own file system: it is never copied.
// On Linux the trash is the freedesktop.org one (the home trash for the home's file system, the
// drive's own ".Trash/$uid" or ".Trash-$uid" for another); a drive without a usable one is a
// failure the user can answer with a permanent deletion. A folder with a mount point anywhere
// below it is refused: the mount would silently travel with it.
namespace korvane::platform {

enum class TTrashOutcome {
    Trashed, // the item is in the trash
    Missing, // nothing exists under the path any more; nothing was tried
    Changed, // the path names another object than the identity given; nothing was tried
    Refused, // the rules above or an unreadable path refuse the item; nothing was tried
    Failed,  // the move was tried and the system refused it; the item stays where it was
};

struct TTrashResult {
    TTrashOutcome Outcome = TTrashOutcome::Trashed;
    std::error_code Reason; // for every outcome but Trashed
    // What inside the item the reason is about (the mount point that refused a folder); empty
    // when it is about the item itself.
    std::filesystem::path Where;
    bool operator==(TTrashOutcome outcome) const { return Outcome == outcome; }
};

// Moves the file, link or folder under `item` to the trash of its drive. With `expected` given,
// the object under `item` must still have that identity.
TTrashResult TrashCollectedItem(const std::filesystem::path& item,
                                const std::optional<TItemIdentity>& expected);

} // namespace korvane::platform
