#pragma once

#include "system/DriveInfo.h"

#include <QIcon>
#include <QPixmap>

#include <filesystem>

namespace korvane {

// The icon of a drive or folder at 48 x 48 pixels, drawn into bitmap. A folder (a directory,
// links followed) takes the stock folder icon; a drive its icon-theme name, with the program's
// own picture of its kind where the desktop's theme lacks the name. False when nothing was drawn.
bool GetPathIcon(const std::filesystem::path& path, QPixmap& bitmap);
bool GetDriveIcon(const TDriveInfo& drive, QPixmap& bitmap);

// The desktop theme's folder icon, else the program's own folder picture.
QIcon GetStockFolderIcon();

} // namespace korvane
