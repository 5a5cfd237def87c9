/*
 * No icons are offered on this platform: both lookups always return no image.
 */
#include "platform/ShellIcons.h"

namespace korvane::platform {

std::optional<TIconImage> GetPathIcon(const std::filesystem::path&) {
    return std::nullopt;
}

std::optional<TIconImage> GetStockFolderIcon() {
    return std::nullopt;
}

} // namespace korvane::platform
