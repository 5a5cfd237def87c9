#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

// The shell's icons of drives and folders, as plain pixels the GUI turns into its own bitmaps.
// On Windows they come from the shell: a folder takes the stock folder icon, anything else (a
// drive asked for as "X:", a file) the icon the shell shows for it. On POSIX the GUI takes its
// icons from the desktop's icon theme by name (gui/base/DriveIcons), so these answer "no icon".
namespace korvane::platform {

// Pixels row by row from the top, each 0xAARRGGBB with straight (not premultiplied) alpha.
struct TIconImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Argb;
};

// The icon of a path, normally 48 x 48. A path longer than three characters that names a
// directory (links followed) takes the stock folder icon when there is one; anything else, and
// a drive root such as "D:\", takes the shell's icon for the path without reading it. Nothing
// when the shell gives no icon.
std::optional<TIconImage> GetPathIcon(const std::filesystem::path& path);

// The shell's stock folder icon at 48 x 48; nothing when the shell has none.
std::optional<TIconImage> GetStockFolderIcon();

} // namespace korvane::platform
