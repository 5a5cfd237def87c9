/*
 * Picks 48 x 48 icons for paths and drives. A path that is a directory gets the desktop theme's
 * folder icon, or the embedded folder picture; any other path gets the theme's generic text-file
 * icon. A drive gets its own icon-theme name if one is set and the theme draws it; otherwise it
 * gets an embedded picture chosen from its Details text and its SSD flag.
 */
#include "gui/base/DriveIcons.h"

#include "gui/base/ControlUtils.h"

#include <string_view>

namespace korvane {

namespace {

constexpr int kIconSize = 48;

std::string_view PictureOfDrive(const TDriveInfo& drive) {
    // Details is matched against these exact texts; any other text, including an empty one, leads
    // to the SSD or HDD picture.
    if (drive.Details == "Removable media") {
        return "DriveRemovable";
    }
    if (drive.Details == "Network share") {
        return "DriveNetwork";
    }
    if (drive.Details == "RAM disk") {
        return "DriveRam";
    }
    return drive.SSD ? "DriveSsd" : "DriveHdd";
}

bool DrawIcon(const QIcon& icon, QPixmap& bitmap) {
    if (icon.isNull()) {
        return false;
    }
    // A theme icon that renders to a null pixmap counts as not drawn, so the caller can fall back.
    bitmap = icon.pixmap(kIconSize, kIconSize);
    return !bitmap.isNull();
}

} // namespace

QIcon GetStockFolderIcon() {
    auto icon = QIcon::fromTheme(QStringLiteral("folder"));
    if (icon.isNull()) {
        icon = NamedPictureIcon("Folder", QSize(kIconSize, kIconSize));
    }
    return icon;
}

bool GetPathIcon(const std::filesystem::path& path, QPixmap& bitmap) {
    std::error_code error;
    // The error_code overload does not throw, so a missing or unreadable path simply counts as not
    // a directory and gets the file icon.
    if (!std::filesystem::is_directory(path, error)) {
        return DrawIcon(QIcon::fromTheme(QStringLiteral("text-x-generic")), bitmap);
    }
    return DrawIcon(GetStockFolderIcon(), bitmap);
}

bool GetDriveIcon(const TDriveInfo& drive, QPixmap& bitmap) {
    if (!drive.IconName.empty() &&
        DrawIcon(QIcon::fromTheme(QString::fromStdString(drive.IconName)), bitmap)) {
        return true;
    }
    // The transparent blank is what remains if the resource fails to load, because
    // LoadBitmapFromResource then leaves the picture untouched; the drive still gets a clear 48 x
    // 48 bitmap, and the function reports true.
    QPixmap picture(kIconSize, kIconSize);
    picture.fill(Qt::transparent);
    LoadBitmapFromResource(picture, PictureOfDrive(drive), QSize(kIconSize, kIconSize));
    bitmap = picture;
    return true;
}

} // namespace korvane
