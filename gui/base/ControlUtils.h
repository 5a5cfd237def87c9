#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <string_view>

namespace korvane {

// Gives the embedded picture of the given name ("Warning", "Error", "Info", "Confirm",
// "CloseWindow", "Logo", "LogoHeader", "WelcomeBackground", a flag "en", "de", "es", "fr", or
// "DriveHdd", "DriveSsd", "DriveRemovable", "DriveNetwork", "DriveRam", "Folder", "Desktop",
// "Laptop", "Settings") at the given size into bitmap, keeping its proportions. A missing or
// unreadable picture leaves bitmap as it was and writes "Failed to load resource " and the name
// to the log.
void LoadBitmapFromResource(QPixmap& bitmap, std::string_view name, QSize size);

// The embedded picture file (its name without size and extension, "waste-bin" for one) as the
// build rendered it for a size, in every scale it was rendered at; a null icon where the build
// made no picture of that size.
QIcon PictureIcon(const QString& file, QSize size);
// The same for a picture name of LoadBitmapFromResource.
QIcon NamedPictureIcon(std::string_view name, QSize size);

// The notices of the libraries the program uses, with their licence texts, as it embeds them.
QString ThirdPartyNotices();

// wanted, made no larger than the primary screen's free area less room for a window frame, so
// that a window of that size shows whole on small screens and at large scale factors.
QSize FitToScreen(QSize wanted);

} // namespace korvane
