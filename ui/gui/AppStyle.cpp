/*
 * Sets the application's dark look: the Fusion style, a palette built mostly from the header's
 * colours, a default font and a style sheet. ApplyAppStyle installs all of them on the
 * application. AppFont supplies fonts with a fallback family, and SetKvxButtonStyle tags a button
 * so the sheet's button rules match it.
 */
#include "ui/gui/AppStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

namespace korvane {

namespace {

// Several literals repeat header colours: text #EEEEEE is kDialogText, the tooltip fill and stroke
// are kCalloutFill and kCalloutStroke, and #276BE7 is kLink. Change them together. The button
// rules match only widgets whose kvxStyle property is "button"; other buttons keep Fusion with the
// palette.
const char* const kStyleSheet = R"(
QWidget { color: #EEEEEE; }
QMainWindow, QDialog { background-color: #222222; }
QToolTip { color: #111111; background-color: #FDFBDB; border: 1px solid #B1B1B1; }
QPushButton[kvxStyle="button"] {
    color: #FFFFFF;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3A7BEA, stop:1 #1F5BC4);
    border: 1px solid #16469A;
    border-radius: 5px;
    padding: 4px 10px;
    min-height: 28px;
}
QPushButton[kvxStyle="button"]:hover {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5592F5, stop:1 #2E6CD6);
}
QPushButton[kvxStyle="button"]:pressed, QPushButton[kvxStyle="button"]:checked {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #16469A, stop:1 #1F5BC4);
    border: 1px solid #7FB0FF;
}
QPushButton[kvxStyle="button"]:focus { border: 1px solid #7FB0FF; }
QCheckBox { color: #EEEEEE; spacing: 6px; }
QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid #8A8A8A; background: #2A2A2A; }
QCheckBox::indicator:checked { background: #276BE7; border: 1px solid #7FB0FF; }
QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }
)";

} // namespace

QFont AppFont(const QString& family, qreal pixelSize) {
    QFont font(QFontDatabase::hasFamily(family) ? family : QStringLiteral("DejaVu Sans"));
    // qRound rounds half away from zero, so 13.5 becomes 14 and 13.4 becomes 13.
    font.setPixelSize(qRound(pixelSize));
    return font;
}

void ApplyAppStyle(QApplication& application) {
    // If Fusion cannot be created, the current style stays.
    if (auto* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        application.setStyle(fusion);
    }
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(colors::kWindow));
    palette.setColor(QPalette::WindowText, QColor(colors::kDialogText));
    palette.setColor(QPalette::Base, QColor(0xFF1A1A1A));
    palette.setColor(QPalette::AlternateBase, QColor(0xFF262626));
    palette.setColor(QPalette::Text, QColor(colors::kDialogText));
    palette.setColor(QPalette::Button, QColor(0xFF333333));
    palette.setColor(QPalette::ButtonText, QColor(colors::kDialogText));
    palette.setColor(QPalette::Highlight, QColor(colors::kLink));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(colors::kLink));
    palette.setColor(QPalette::ToolTipBase, QColor(colors::kCalloutFill));
    palette.setColor(QPalette::ToolTipText, QColor(0xFF111111));
    application.setPalette(palette);
    application.setFont(AppFont(QStringLiteral("Tahoma"), 13));
    // Installed last; where its rules apply, they override the palette's colours.
    application.setStyleSheet(QString::fromLatin1(kStyleSheet));
}

void SetKvxButtonStyle(QWidget* button) {
    // Qt matches property selectors when it polishes a widget, so the property should be set
    // before the button is first shown; changing it later needs a re-polish.
    button->setProperty("kvxStyle", QStringLiteral("button"));
    button->setCursor(Qt::PointingHandCursor);
}

} // namespace korvane
