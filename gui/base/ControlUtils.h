#pragma once

#include <QPixmap>
#include <QSize>

#include <string_view>

namespace korvane {

// Draws the embedded picture of the given name ("Warning", "Error", "Info", "Confirm",
// "CloseWindow", "Logo", "LogoHeader", "WelcomeBackground", a flag "en", "de", "es", "fr", or
// "DriveHdd", "DriveSsd", "DriveRemovable", "DriveNetwork", "DriveRam", "Folder", "Desktop",
// "Laptop", "Settings") at the given size into bitmap, keeping its proportions. A missing or
// unreadable picture leaves bitmap as it was and writes "Failed to load resource " and the name
// to the log.
void LoadBitmapFromResource(QPixmap& bitmap, std::string_view name, QSize size);

// The resource path of a picture name, empty for an unknown name.
QString ResourcePathOf(std::string_view name);

// wanted, made no larger than the primary screen's free area less room for a window frame, so
// that a window of that size shows whole on small screens and at large scale factors.
QSize FitToScreen(QSize wanted);

} // namespace korvane
