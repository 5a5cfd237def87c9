/*
 * Resolves links in every folder above the path's last name but keeps that last name as it is, so
 * a link at the end is named, not followed; a last name of ".", ".." or none is resolved whole.
 */
#include "platform/RealPath.h"

#include "platform/PathForms.h"

namespace korvane::platform {

std::filesystem::path RealPath(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    const auto absolute = std::filesystem::absolute(path, error);
    if (error) {
        return {};
    }
    const std::filesystem::path trimmed(path_forms::PosixFolderKey(absolute.native()));
    const auto name = trimmed.filename();
    if (name.empty() || name == "." || name == "..") {
        return std::filesystem::canonical(trimmed, error);
    }
    auto parent = std::filesystem::canonical(trimmed.parent_path(), error);
    if (error) {
        return {};
    }
    return parent / name;
}

} // namespace korvane::platform
