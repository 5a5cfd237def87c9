#pragma once

#include <QFont>

#include <cstdint>

namespace korvane {

// The faces of the program's texts, by where they are used.
enum class TFontFace : std::uint8_t {
    // Pages, lists, dialogs and buttons.
    ffInterface,
    // The About window.
    ffAbout,
    // The large titles of the welcome page and of the placeholder pages.
    ffTitle,
    // The placeholder pages' way back to the drives page.
    ffWayBack,
};

// A font of the face at a size in device-independent pixels. DejaVu Sans stands in for a family
// that is not installed, so no text ever draws as boxes for want of a font.
QFont AppFont(TFontFace face, qreal pixelSize);

} // namespace korvane
