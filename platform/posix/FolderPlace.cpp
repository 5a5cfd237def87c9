/*
 * Resolves a path to its absolute form and the chain of folder identities from the deepest
 * existing folder up to the root. Links are resolved only in the part that exists. The rest is
 * appended as text, so a folder not yet created still gets a place to compare against.
 */
#include "platform/FolderPlace.h"

#include "platform/PathErrors.h"
#include "platform/posix/OwnedFd.h"

#include <cerrno>
#include <sys/stat.h>

namespace korvane::platform {

namespace fs = std::filesystem;

using posix::LastError;

TFolderPlace ReadFolderPlace(const fs::path& path, std::error_code& error) {
    error.clear();
    TFolderPlace place;
    auto absolute = fs::absolute(path, error);
    if (error) {
        return place;
    }
    // The part that does not exist yet is kept as text; ".." there could only climb back into
    // folders whose links were already followed, so it is refused rather than guessed.
    fs::path missing;
    fs::path existing = absolute;
    for (;;) {
        std::error_code canonicalError;
        auto resolved = fs::canonical(existing, canonicalError);
        if (!canonicalError) {
            existing = std::move(resolved);
            break;
        }
        // Only a missing component is peeled off and retried on its parent. Any other failure, or
        // a missing root, is returned as it is.
        if (canonicalError != std::errc::no_such_file_or_directory ||
            existing == existing.root_path()) {
            error = canonicalError;
            return place;
        }
        const auto name = existing.filename();
        if (name == "..") {
            error = TPathError::DotComponent;
            return place;
        }
        // A trailing separator gives an empty name and "." adds nothing, so neither is kept.
        if (!name.empty() && name != ".") {
            missing = missing.empty() ? name : name / missing;
        }
        existing = existing.parent_path();
    }
    place.Exists = missing.empty();
    place.Resolved = place.Exists ? existing : existing / missing;
    // The chain runs from the deepest existing folder up to the root. For example, /home/a/new
    // with /home/a existing gives three entries: /home/a, /home and /.
    for (fs::path folder = existing;; folder = folder.parent_path()) {
        struct stat status {};
        if (::stat(folder.c_str(), &status) != 0) {
            error = LastError();
            return place;
        }
        if (!S_ISDIR(status.st_mode)) {
            error = std::make_error_code(std::errc::not_a_directory);
            return place;
        }
        place.Chain.push_back(
            {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)});
        if (folder == folder.root_path()) {
            break;
        }
    }
    return place;
}

} // namespace korvane::platform
