/*
 * Lists one folder's direct subfolders and its regular files with their sizes. Links and other
 * entry kinds are left out, as is any file whose status cannot be read. Redirection stays off for
 * the whole listing.
 */
#include "platform/FolderListing.h"

#include "platform/FileSystemRedirection.h"
#include "platform/FolderReader.h"

namespace korvane::platform {

std::optional<TFolderListing> ListFolder(const std::filesystem::path& folder,
                                         TSizeMeasure measure) {
    const TRedirectionGuard redirection;
    std::error_code error;
    const TOpenFolder open = TOpenFolder::OpenPath(folder, error);
    if (error) {
        return std::nullopt;
    }
    TFolderListing listing;
    TFolderReader reader;
    reader.Start(open);
    TFolderEntry entry;
    while (reader.Next(entry)) {
        if (entry.Kind == TEntryKind::Folder) {
            listing.Subfolders.emplace_back(entry.Name);
            continue;
        }
        if (entry.Kind != TEntryKind::File) {
            continue;
        }
        // A listing that gives sizes gives lengths only.
        std::int64_t size = measure == TSizeMeasure::Length ? entry.Size : -1;
        // Reached for every measure other than length, and also when the reader reported no
        // length. Each such file costs one status call.
        if (size < 0) {
            TEntryStatus status;
            // A file removed, or replaced by something that is not a regular file since it was
            // listed, is dropped without failing the listing.
            if (open.ReadStatus(entry.Name, status) || status.Kind != TEntryKind::File) {
                continue;
            }
            size = status.Size(measure);
        }
        listing.Files.push_back({TNativeString(entry.Name), size});
    }
    // A read error after some entries still returns what was found. Only an error with nothing
    // listed fails, while an empty folder read without error gives an empty listing.
    if (reader.Error() && listing.Subfolders.empty() && listing.Files.empty()) {
        return std::nullopt;
    }
    return listing;
}

} // namespace korvane::platform
