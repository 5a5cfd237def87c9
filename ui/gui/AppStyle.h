#pragma once

#include <QColor>
#include <QFont>

class QApplication;
class QWidget;

namespace korvane {

// The dark look shared by every window and page.
namespace colors {
inline constexpr QRgb kWindow = 0xFF222222;
inline constexpr QRgb kBorder = 0xFF2C2C2C;
inline constexpr QRgb kDialogBody = 0xFF111111;
inline constexpr QRgb kDialogText = 0xFFEEEEEE;
inline constexpr QRgb kLink = 0xFF276BE7;
inline constexpr QRgb kPage = 0xFF292C32;
inline constexpr QRgb kAboutWindow = 0xFF272C32;
inline constexpr QRgb kAboutCaption = 0xFF232629;
inline constexpr QRgb kDimText = 0xFF9A9A96;
inline constexpr QRgb kWelcomeLink = 0xFF00BFFF;
inline constexpr QRgb kSeparator = 0xFFA7A7A7;
inline constexpr QRgb kCalloutFill = 0xFFFDFBDB;
inline constexpr QRgb kCalloutStroke = 0xFFB1B1B1;
} // namespace colors

// A font of the named family at a size in device-independent pixels; DejaVu Sans stands in for a
// family that is not installed, so no text ever draws as boxes for want of a font.
QFont AppFont(const QString& family, qreal pixelSize);

// Installs the style, palette and style sheet on the application. Buttons that want the
// program's own button look carry the property kvxStyle = "button".
void ApplyAppStyle(QApplication& application);

// Marks a push button with the program's button look.
void SetKvxButtonStyle(QWidget* button);

} // namespace korvane
