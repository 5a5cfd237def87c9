#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

// Moving the contents of one folder into another, for the relocation of a standard folder.
//
// The rules, because a move that goes wrong loses the user's own files:
// - Everything is checked before the first entry moves: every folder is opened from its parent
//   without following links and must be readable and changeable, every file readable; pipes,
//   devices and sockets are refused by name, and so is any mount point (a bind mount or another
//   file system) inside the source, which is left where it is; names already in the target stop
//   the move; across file systems the target must have room for the blocks the files take.
// - On one file system each top-level entry is renamed, never over an existing name. Across file
//   systems every file is copied from an open descriptor to a nameless (or hidden) file in the
//   target, compared, given the source's mode, owner where allowed, extended attributes and
//   times, and only then given its name; the source is deleted only when it is still the object
//   that was copied. Holes stay holes; hard links within the folder stay links.
// - A failure part way puts back what moved. What cannot be put back is said, place by place.
namespace korvane::platform::posix {

struct TFolderMoveOptions {
    // Copy, compare and delete even where both folders lie on one file system.
    bool AlwaysCopy = false;
    // Names that exist on both sides are joined rather than refused: a folder's entries move into
    // the folder of the same name, and a file whose content is already there counts as moved.
    // For finishing or undoing a move that was cut short.
    bool Merge = false;
    // Only these top-level entries; all when empty.
    std::vector<std::string> Names;
    // Told each entry's path relative to the source as its turn comes, before it is opened: the
    // move's progress.
    std::function<void(const std::string& relative)> Progress;
};

struct TFolderMoveReport {
    std::error_code Error;
    // The entry that failed, relative to the source folder.
    std::string FailedName;
    // Top-level names that already exist in the target: nothing moved.
    std::vector<std::string> Clashes;
    // What the check before the move refused, each "name: reason": nothing moved.
    std::vector<std::string> Refusals;
    // What the user should know beyond the outcome: what could not be kept, and after a failure
    // what is where.
    std::vector<std::string> Notes;
    // The top-level names the move was to take, once the check passed.
    std::vector<std::string> Names;
    std::uint64_t FilesMoved = 0;
    // True when something had moved before the failure and all of it was put back.
    bool PutBack = false;
    // After a failure, the top-level entries left in the target, whole or in part, because they
    // could not be put back.
    std::vector<std::string> Stranded;

    bool Success() const { return !Error && Clashes.empty() && Refusals.empty(); }
};

// Called once the check has passed, before anything is created or moved, with the top-level names
// that will move. Returning an error stops the move there.
using TBeforeFirstMove = std::function<std::error_code(const std::vector<std::string>& names)>;

// Moves everything inside source into target, created when missing, by the rules above. A source
// that does not exist has nothing to move. Both paths must be free of links (resolved first).
TFolderMoveReport MoveFolderContents(const std::filesystem::path& source,
                                     const std::filesystem::path& target,
                                     const TFolderMoveOptions& options = {},
                                     const TBeforeFirstMove& beforeFirstMove = {});

} // namespace korvane::platform::posix
