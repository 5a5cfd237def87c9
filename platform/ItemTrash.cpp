/*
 * Checks one collected item against the trash rules, then hands it to MoveEntryToTrash. The parent
 * folder is opened once. The entry's status, and for a folder the opened subfolder itself, are
 * read through that handle, so the identity compared with `expected` is that of what moves.
 * Failures to reach the item become Missing or Refused, and another identity becomes Changed.
 */
#include "platform/ItemTrash.h"

#include "platform/FolderReader.h"
#include "platform/PathErrors.h"
#include "platform/PathForms.h"
#include "platform/TrashMove.h"

#include <utility>

namespace korvane::platform {

namespace {

// A path component that is no longer a folder also means nothing exists under the path any more.
bool IsMissing(const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

TTrashResult NotFound(const std::error_code& error) {
    return {IsMissing(error) ? TTrashOutcome::Missing : TTrashOutcome::Refused, error, {}};
}

} // namespace

TTrashResult TrashCollectedItem(const std::filesystem::path& item,
                                const std::optional<TItemIdentity>& expected) {
    if (path_forms::NativeHasDotComponent(item.native())) {
        return {TTrashOutcome::Refused, TPathError::DotComponent, {}};
    }
    const auto [folderPath, name] = path_forms::NativeSplitLast(item.native());
    // An empty last name is taken as the root of a file system, which is never an item.
    if (name.empty()) {
        return {TTrashOutcome::Refused, TPathError::FileSystemRoot, {}};
    }
    std::error_code error;
    const TOpenFolder parent = TOpenFolder::OpenPath(folderPath, error, TFolderHold::Held);
    if (error) {
        return NotFound(error);
    }
    TEntryStatus status;
    if (const auto statusError = parent.ReadStatus(name, status)) {
        return NotFound(statusError);
    }
    if (expected && status.Identity != *expected) {
        return {TTrashOutcome::Changed, TPathError::Changed, {}};
    }
    TOpenFolder folder;
    if (status.Kind == TEntryKind::Folder) {
        folder = parent.OpenSubfolder(name, error);
        if (error == TPathError::MountPoint) {
            return {TTrashOutcome::Refused, TPathError::FileSystemRoot, {}};
        }
        // A link, or nothing, where the status saw a folder, or a folder of another identity,
        // means the entry was swapped after its status was read.
        if (error == TPathError::ThroughLink || IsMissing(error) ||
            (!error && folder.Identity() != status.Identity)) {
            return {TTrashOutcome::Changed, TPathError::Changed, {}};
        }
        if (error) {
            return {TTrashOutcome::Refused, error, {}};
        }
    }
    return MoveEntryToTrash(parent, name, std::move(folder), item, status);
}

} // namespace korvane::platform
