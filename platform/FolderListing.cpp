#include "platform/FolderListing.h"

#include "platform/FileSystemRedirection.h"
#include "platform/FolderReader.h"

namespace korvane::platform {

std::optional<TFolderListing> ListFolder(const std::filesystem::path& folder) {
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
        std::int64_t size = entry.Size;
        if (size < 0) {
            TEntryKind kind = TEntryKind::Other;
            TItemIdentity identity;
            if (open.ReadStatus(entry.Name, kind, size, identity) || kind != TEntryKind::File) {
                continue;
            }
        }
        listing.Files.push_back({TNativeString(entry.Name), size});
    }
    if (reader.Error() && listing.Subfolders.empty() && listing.Files.empty()) {
        return std::nullopt;
    }
    return listing;
}

} // namespace korvane::platform
