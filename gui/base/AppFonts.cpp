/*
 * Maps each font face to a family and builds a QFont at a whole pixel size, using DejaVu Sans when
 * that family is not installed.
 */
#include "gui/base/AppFonts.h"

#include <QFontDatabase>

namespace korvane {

namespace {

QString FamilyOf(TFontFace face) {
    switch (face) {
    case TFontFace::ffInterface:
        break;
    case TFontFace::ffAbout:
        return QStringLiteral("Open Sans");
    case TFontFace::ffTitle:
        return QStringLiteral("Arial");
    case TFontFace::ffWayBack:
        return QStringLiteral("Verdana");
    }
    // ffInterface breaks out to this, and so would any value the switch does not name.
    return QStringLiteral("Tahoma");
}

} // namespace

QFont AppFont(TFontFace face, qreal pixelSize) {
    const auto family = FamilyOf(face);
    QFont font(QFontDatabase::hasFamily(family) ? family : QStringLiteral("DejaVu Sans"));
    // Pixel sizes are whole: qRound turns 11.5 into 12 and 12.5 into 13.
    font.setPixelSize(qRound(pixelSize));
    return font;
}

} // namespace korvane
