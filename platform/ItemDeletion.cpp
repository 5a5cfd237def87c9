/*
 * Deletes one collected file or folder tree and reports each file deleted or failed, and each
 * folder that could not be removed, to an IDeletionSink. DeleteCollectedItem checks the item's
 * identity against the expected one and deletes a non-folder directly. For a folder, it lists the
 * tree once through a TFolderStack, then DeleteListed walks that listing with a cursor per open
 * folder, kept in step with the stack's Enter and Leave. Folders emptied on the way up are removed
 * through their parent, with their listed identity checked. The item's own folder is removed last,
 * after the stack is closed.
 */
#include "platform/ItemDeletion.h"

#include "platform/FolderReader.h"
#include "platform/FolderStack.h"
#include "platform/FolderTreeListing.h"
#include "platform/PathErrors.h"
#include "platform/PathForms.h"

#include <utility>
#include <vector>

namespace korvane::platform {

namespace {

// A not-a-directory error counts as gone too, since some component of the path is no longer a
// folder.
bool IsMissing(const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

// Every listed file at and below `folder` failed for `reason`.
void FailListed(const TFolderTreeListing& listing, std::size_t folder,
                const std::filesystem::path& path, const std::error_code& reason,
                IDeletionSink& sink) {
    // Works iteratively with an explicit stack of folder indexes and paths, so the depth of the
    // tree cannot overflow the call stack.
    std::vector<std::pair<std::size_t, std::filesystem::path>> pending{{folder, path}};
    while (!pending.empty()) {
        auto [index, folderPath] = std::move(pending.back());
        pending.pop_back();
        const auto& listed = listing.Folders[index];
        for (std::size_t i = 0; i < listed.EntryCount; ++i) {
            const auto& entry = listing.Entries[listed.FirstEntry + i];
            const auto entryPath = folderPath / TNativeString(listing.NameOf(entry));
            if (entry.Folder == TFolderTreeListing::kFile) {
                sink.FileFailed(entryPath, reason);
            } else if (entry.Folder != TFolderTreeListing::kSkipped) {
                pending.emplace_back(entry.Folder, entryPath);
            }
        }
    }
}

// Deletes the listed files from the top folder of the stack down, and every folder below the top
// once all it listed is gone; whether all the top folder listed is gone.
bool DeleteListed(const TFolderTreeListing& listing, TFolderStack& stack, IDeletionSink& sink) {
    // One cursor per folder entered. The back cursor always matches the stack's current folder.
    struct TCursor {
        std::size_t Folder;
        std::size_t Next; // entries done so far
        TNativeStringView Name;
        // Nothing the folder listed is left in it.
        bool Emptied = true;
    };
    // Starts at the top folder, index 0. A folder whose listing was not complete starts not
    // emptied, so it is never removed.
    std::vector<TCursor> cursors{{0, 0, {}, listing.Folders[0].Complete}};
    bool topEmptied = false;
    while (!cursors.empty()) {
        TCursor& cursor = cursors.back();
        const auto& folder = listing.Folders[cursor.Folder];
        // All entries are done. For any folder but the top, the stack leaves it, and the parent
        // removes it if it was emptied.
        if (cursor.Next == folder.EntryCount) {
            const auto done = cursor;
            cursors.pop_back();
            if (cursors.empty()) {
                topEmptied = done.Emptied;
                continue;
            }
            auto& parent = cursors.back();
            // If leaving fails, there is no parent to remove through, so the parent is marked not
            // emptied as well.
            const TOpenFolder* current = stack.Leave() ? stack.Current() : nullptr;
            if (!done.Emptied || current == nullptr) {
                parent.Emptied = false;
                continue;
            }
            // The removal passes the listed identity, so a folder replaced since the listing is
            // not removed in its place.
            if (const auto error =
                    current->RemoveEmptyFolder(done.Name, listing.Folders[done.Folder].Identity)) {
                sink.FolderLeft(stack.PathOf(done.Name), error);
                parent.Emptied = false;
            }
            continue;
        }
        const auto& entry = listing.Entries[folder.FirstEntry + cursor.Next++];
        const auto name = listing.NameOf(entry);
        // A skipped entry is never deleted, so its folder cannot become empty.
        if (entry.Folder == TFolderTreeListing::kSkipped) {
            cursor.Emptied = false;
            continue;
        }
        if (entry.Folder == TFolderTreeListing::kFile) {
            const TOpenFolder* current = stack.Current();
            // With no current folder, the file is reported as changed rather than removed by path.
            const auto error = current != nullptr ? current->RemoveFile(name)
                                                  : make_error_code(TPathError::Changed);
            if (error) {
                sink.FileFailed(stack.PathOf(name), error);
                cursor.Emptied = false;
            } else {
                sink.FileDeleted();
            }
            continue;
        }
        const auto error = stack.Enter(name, listing.Folders[entry.Folder].Identity);
        if (error) {
            // Every file listed below a subfolder that cannot be entered fails. Vanished, replaced
            // or linked folders read as Changed, and other errors pass through unchanged.
            FailListed(listing, entry.Folder, stack.PathOf(name),
                       IsMissing(error) || error == TPathError::ThroughLink
                           ? make_error_code(TPathError::Changed)
                           : error,
                       sink);
            cursor.Emptied = false;
            continue;
        }
        cursors.push_back({entry.Folder, 0, name, listing.Folders[entry.Folder].Complete});
    }
    return topEmptied;
}

} // namespace

TItemResult DeleteCollectedItem(const std::filesystem::path& item,
                                const std::optional<TItemIdentity>& expected, IDeletionSink& sink) {
    using path_forms::NativeSplitLast;
    // Dot components are refused before any splitting, so the parent path and last name are
    // exactly those given.
    if (path_forms::NativeHasDotComponent(item.native())) {
        return {TItemOutcome::Unreadable, TPathError::DotComponent};
    }
    const auto [folderPath, name] = NativeSplitLast(item.native());
    // An empty last name means the path is a file system root, which is never deleted.
    if (name.empty()) {
        return {TItemOutcome::Unreadable, TPathError::FileSystemRoot};
    }
    std::error_code error;
    TOpenFolder parent = TOpenFolder::OpenPath(folderPath, error, TFolderHold::Held);
    if (error) {
        return {IsMissing(error) ? TItemOutcome::Missing : TItemOutcome::Unreadable, error};
    }
    TEntryStatus status;
    error = parent.ReadStatus(name, status);
    if (error) {
        return {IsMissing(error) ? TItemOutcome::Missing : TItemOutcome::Unreadable, error};
    }
    // An expected identity that differs from the one found means the item was replaced since it
    // was collected.
    if (expected && status.Identity != *expected) {
        return {TItemOutcome::Changed, TPathError::Changed};
    }
    // Anything that is not a folder is removed in a single step, and its outcome goes only to the
    // sink.
    if (status.Kind != TEntryKind::Folder) {
        error = parent.RemoveFile(name);
        if (error) {
            sink.FileFailed(item, error);
        } else {
            sink.FileDeleted();
        }
        return {};
    }

    TOpenFolder folder = parent.OpenSubfolder(name, error);
    if (error == TPathError::MountPoint) {
        return {TItemOutcome::Unreadable, TPathError::FileSystemRoot};
    }
    if (error == TPathError::ThroughLink || IsMissing(error)) {
        return {TItemOutcome::Changed, TPathError::Changed};
    }
    if (error) {
        return {TItemOutcome::Unreadable, error};
    }
    // The opened folder must be the same one whose status was read, or the item changed in
    // between.
    if (folder.Identity() != status.Identity) {
        return {TItemOutcome::Changed, TPathError::Changed};
    }
    // The stack is scoped so the folder is closed before the parent tries to remove it.
    bool emptied = false;
    {
        // The stack holds the folder open, which would keep Windows from removing it.
        TFolderStack stack(std::move(folder), item);
        const auto listing = ListFolderTree(stack, sink);
        emptied = DeleteListed(listing, stack, sink);
    }
    if (emptied) {
        if (const auto left = parent.RemoveEmptyFolder(name, status.Identity)) {
            sink.FolderLeft(item, left);
        }
    }
    return {};
}

} // namespace korvane::platform
