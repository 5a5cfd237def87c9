#include "system/FolderChoice.h"

#include "platform/FolderReader.h"
#include "platform/PathErrors.h"

namespace korvane {

namespace {

// Asked of the folder reader the scan opens its root with, so that what is refused here is
// exactly what the scan would refuse.
bool ReachedThroughLink(const std::filesystem::path& path) {
    std::error_code error;
    static_cast<void>(platform::TOpenFolder::OpenPath(path, error));
    return error == platform::TPathError::ThroughLink;
}

} // namespace

std::optional<std::filesystem::path> LinkOnTheWay(const std::filesystem::path& folder) {
    if (!ReachedThroughLink(folder)) {
        return std::nullopt;
    }
    std::filesystem::path way;
    for (const auto& part : folder) {
        if (part.empty()) {
            continue;
        }
        way /= part;
        if (way.has_relative_path() && ReachedThroughLink(way)) {
            return way;
        }
    }
    return folder;
}

} // namespace korvane
