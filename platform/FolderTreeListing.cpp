/*
 * Builds a flat listing of a whole tree by an explicit depth-first walk driven through a
 * TFolderStack. Each folder is read in full before any subfolder is entered, so its entries form
 * one run in Entries. A subfolder entry is first marked kPending and later set to its child's
 * index in Folders, to kFile or to kSkipped.
 */
#include "platform/FolderTreeListing.h"

#include "platform/PathErrors.h"

namespace korvane::platform {

namespace {

// Lies above every real index and apart from kFile and kSkipped; each cursor scans its folder to
// the end, so none is left in the result.
constexpr std::size_t kPending = SIZE_MAX - 2; // a subfolder not opened yet

// Appends the entries of the stack's current folder as the listing of `folder`.
void ReadFolder(TFolderStack& stack, TFolderReader& reader, std::size_t folder,
                TFolderTreeListing& listing, IDeletionSink& sink) {
    const TOpenFolder* current = stack.Current();
    // Set even for a lost folder, which thus gets an empty run at the end of Entries.
    listing.Folders[folder].FirstEntry = listing.Entries.size();
    if (current == nullptr) {
        listing.Folders[folder].Complete = false;
        return;
    }
    reader.Start(*current);
    TFolderEntry entry;
    while (reader.Next(entry)) {
        TFolderTreeListing::TEntry listed;
        listed.NameOffset = listing.Names.size();
        listed.NameLength = entry.Name.size();
        listed.Folder = entry.Kind == TEntryKind::Folder ? kPending : TFolderTreeListing::kFile;
        // The name is copied, since entry.Name is valid only until the next call.
        listing.Names.insert(listing.Names.end(), entry.Name.begin(), entry.Name.end());
        listing.Entries.push_back(listed);
    }
    listing.Folders[folder].EntryCount =
        listing.Entries.size() - listing.Folders[folder].FirstEntry;
    if (reader.Error()) {
        listing.Folders[folder].Complete = false;
        sink.FileFailed(stack.CurrentPath(), reader.Error());
    }
}

} // namespace

TFolderTreeListing ListFolderTree(TFolderStack& stack, IDeletionSink& sink) {
    TFolderTreeListing listing;
    TFolderReader reader;
    const TOpenFolder* root = stack.Current();
    listing.Folders.push_back({root != nullptr ? root->Identity() : TItemIdentity{}, 0, 0, true});
    ReadFolder(stack, reader, 0, listing, sink);

    struct TCursor {
        std::size_t Folder;
        std::size_t Next; // index into Entries
    };
    std::vector<TCursor> cursors{{0, listing.Folders[0].FirstEntry}};
    while (!cursors.empty()) {
        const auto& folder = listing.Folders[cursors.back().Folder];
        const std::size_t end = folder.FirstEntry + folder.EntryCount;
        std::size_t index = cursors.back().Next;
        while (index < end && listing.Entries[index].Folder != kPending) {
            ++index;
        }
        // Each finished folder except the root takes the stack back up one level, so the stack
        // ends where it began.
        if (index == end) {
            cursors.pop_back();
            if (!cursors.empty()) {
                stack.Leave();
            }
            continue;
        }
        // Advanced before entering, so a subfolder that fails is not tried again.
        cursors.back().Next = index + 1;
        const auto name = listing.NameOf(listing.Entries[index]);
        const auto error = stack.Enter(name, std::nullopt);
        if (error == TPathError::ThroughLink || error == std::errc::not_a_directory) {
            // Became a link or a file since the folder was read: removed as such.
            listing.Entries[index].Folder = TFolderTreeListing::kFile;
            continue;
        }
        if (error) {
            listing.Entries[index].Folder = TFolderTreeListing::kSkipped;
            // A mount point stays, with all below it, and is named like every file that stays.
            if (error != std::errc::no_such_file_or_directory) {
                sink.FileFailed(stack.PathOf(name), error);
            }
            continue;
        }
        // Enter made the child current, so ReadFolder reads it; its cursor goes on top, and the
        // parent resumes once the child is done.
        const std::size_t child = listing.Folders.size();
        listing.Entries[index].Folder = child;
        listing.Folders.push_back({stack.Current()->Identity(), 0, 0, true});
        ReadFolder(stack, reader, child, listing, sink);
        cursors.push_back({child, listing.Folders[child].FirstEntry});
    }
    return listing;
}

} // namespace korvane::platform
