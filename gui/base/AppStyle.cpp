/*
 * Turns the colour table into Qt style sheets and applies them. Sheet sources name colours as
 * ${name} or ${name@alpha}, and SheetText resolves each reference through kSheetColors before any
 * sheet reaches Qt. That covers both the application-wide sheet set by ApplyAppStyle and the
 * per-widget sheets chosen by TStyleSheet in SetStyleSheet. The other helpers build sheets and
 * rich-text spans straight from colour values for split buttons, the results veil and size
 * captions. ApplyAppStyle sets the style, palette, sheet and font in that order.
 */
#include "gui/base/AppStyle.h"

#include "system/DrivesPageRules.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace korvane {

namespace {

// The colours a sheet names as ${name}, or as ${name@alpha} for a translucent one.
constexpr std::pair<std::string_view, QRgb> kSheetColors[] = {
    {"window", colors::kWindow},
    {"page", colors::kPage},
    {"border", colors::kBorder},
    {"dialogBody", colors::kDialogBody},
    {"aboutWindow", colors::kAboutWindow},
    {"aboutCaption", colors::kAboutCaption},
    {"deleteDialogBorder", colors::kDeleteDialogBorder},
    {"veil", colors::kVeil},
    {"white", colors::kWhite},
    {"text", colors::kText},
    {"lightText", colors::kLightText},
    {"silverText", colors::kSilverText},
    {"closeText", colors::kCloseText},
    {"dimText", colors::kDimText},
    {"disabledText", colors::kDisabledText},
    {"darkText", colors::kDarkText},
    {"errorText", colors::kErrorText},
    {"successText", colors::kSuccessText},
    {"link", colors::kLink},
    {"raised", colors::kRaised},
    {"raisedHover", colors::kRaisedHover},
    {"raisedBorder", colors::kRaisedBorder},
    {"closeHover", colors::kCloseHover},
    {"calloutBackground", colors::kCalloutBackground},
    {"controlBorder", colors::kControlBorder},
    {"scrollHandle", colors::kScrollHandle},
    {"scrollHandleHover", colors::kScrollHandleHover},
    {"cancelButton", colors::kCancelButton},
    {"cancelButtonHover", colors::kCancelButtonHover},
    {"splitLine", colors::kSplitLine},
    {"indicator", colors::kIndicator},
    {"indicatorBorder", colors::kIndicatorBorder},
    {"separator", colors::kSeparator},
    {"listSeparator", colors::kListSeparator},
    {"binArea", colors::kBinArea},
    {"binList", colors::kBinList},
    {"binAreaDropTarget", colors::kBinAreaDropTarget},
    {"blueTop", colors::kBlueTop},
    {"blueBottom", colors::kBlueBottom},
    {"blueHoverTop", colors::kBlueHoverTop},
    {"blueHoverBottom", colors::kBlueHoverBottom},
    {"blueBorder", colors::kBlueBorder},
    {"blueFocus", colors::kBlueFocus},
    {"focusRing", colors::kFocusRing},
    {"brightBlueTop", colors::kBrightBlueTop},
    {"brightBlueBottom", colors::kBrightBlueBottom},
    {"brightBlueLightTop", colors::kBrightBlueLightTop},
    {"brightBlueLightBottom", colors::kBrightBlueLightBottom},
    {"brightBlueDarkTop", colors::kBrightBlueDarkTop},
    {"brightBlueDarkBottom", colors::kBrightBlueDarkBottom},
    {"redTop", colors::kRedTop},
    {"redBottom", colors::kRedBottom},
    {"redBorder", colors::kRedBorder},
    {"redDisabled", colors::kRedDisabled},
    {"redDisabledText", colors::kRedDisabledText},
    {"redDisabledBorder", colors::kRedDisabledBorder},
    {"calloutFill", colors::kCalloutFill},
    {"calloutStroke", colors::kCalloutStroke},
    {"calloutText", colors::kCalloutText},
    {"wheat", colors::kWheat},
    {"folderPath", colors::kFolderPath},
    {"rowTop", colors::kRowTop},
    {"rowBottom", colors::kRowBottom},
    {"rowBorder", colors::kRowBorder},
    {"greyButtonTop", colors::kGreyButtonTop},
    {"greyButtonBottom", colors::kGreyButtonBottom},
    {"greyButtonHoverTop", colors::kGreyButtonHoverTop},
    {"greyButtonHoverBottom", colors::kGreyButtonHoverBottom},
    {"greyButtonText", colors::kGreyButtonText},
    {"goBackText", colors::kGoBackText},
    {"goBackTop", colors::kGoBackTop},
    {"goBackBottom", colors::kGoBackBottom},
    {"goBackHoverTop", colors::kGoBackHoverTop},
    {"goBackHoverBottom", colors::kGoBackHoverBottom},
    {"darkGrey", colors::kDarkGrey},
    {"noteRed", colors::kNoteRed},
};

// ApplyAppStyle applies this to the whole application. The kvxStyle rules match only buttons
// marked by SetKvxButtonStyle. The focus rule trades a pixel of padding for the extra pixel of
// border: 4px 10px inside 1px becomes 3px 9px inside 2px, so a focused button keeps its size.
// Checked indicators in check boxes and trees draw the check-mark image from the resources over
// the link colour.
const char* const kApplicationSheet = R"(
QWidget { color: ${text}; }
QMainWindow, QDialog { background-color: ${window}; }
QToolTip { color: ${darkText}; background-color: ${calloutFill}; border: 1px solid ${calloutStroke}; }
QPushButton[kvxStyle="button"] {
    color: ${white};
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 ${blueTop}, stop:1 ${blueBottom});
    border: 1px solid ${blueBorder};
    border-radius: 5px;
    padding: 4px 10px;
    min-height: 28px;
}
QPushButton[kvxStyle="button"]:hover {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 ${blueHoverTop}, stop:1 ${blueHoverBottom});
}
QPushButton[kvxStyle="button"]:pressed, QPushButton[kvxStyle="button"]:checked {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 ${blueBorder}, stop:1 ${blueBottom});
    border: 1px solid ${blueFocus};
}
QPushButton[kvxStyle="button"]:focus { border: 2px solid ${focusRing}; padding: 3px 9px; }
QPushButton[kvxStyle="button"]:disabled { color: ${disabledText}; background-color: ${raised}; border: 1px solid ${raisedBorder}; }
QCheckBox { color: ${text}; spacing: 6px; }
QCheckBox::indicator, QTreeView::indicator { width: 14px; height: 14px; border: 1px solid ${indicatorBorder}; background: ${indicator}; }
QCheckBox::indicator:checked, QTreeView::indicator:checked { background: ${link}; border: 1px solid ${blueFocus}; image: url(:/images/check-mark-14x14.png); }
QTreeView::indicator:checked:disabled { background: ${disabledText}; border: 1px solid ${indicatorBorder}; }
QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }
QMenu { background-color: ${calloutBackground}; border: 1px solid ${controlBorder}; padding: 4px 0; }
QMenu::item { color: ${text}; background: transparent; padding: 5px 24px 5px 20px; }
QMenu::item:selected { color: ${white}; background-color: ${link}; }
QMenu::item:disabled { color: ${disabledText}; background: transparent; }
QMenu::separator { height: 1px; background: ${controlBorder}; margin: 4px 8px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle { background: ${scrollHandle}; border-radius: 4px; margin: 1px; }
QScrollBar::handle:hover { background: ${scrollHandleHover}; }
QScrollBar::handle:vertical { min-height: 24px; }
QScrollBar::handle:horizontal { min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
)";

// Each sheet's source with its ${...} references still unresolved; SetStyleSheet resolves them.
const char* SheetSource(TStyleSheet sheet) {
    switch (sheet) {
    case TStyleSheet::ssMainBorders:
        // Transparent inside, so only the 1-pixel border draws over what lies beneath.
        return "#BordersRect { background: transparent; border: 1px solid ${border}; }";
    case TStyleSheet::ssModalVeil:
        // The veil colour at alpha 166 of 255, so the window beneath still shows through.
        return "#FadeRect { background-color: ${veil@166}; }";
    case TStyleSheet::ssLanguageFlag:
        return "QPushButton { border: none; background: transparent; }"
               "QPushButton:hover { background: ${raised}; }"
               "QPushButton:focus { border: 2px solid ${focusRing}; }";
    case TStyleSheet::ssAboutButton:
        return "QPushButton { color: ${white}; background: ${raised};"
               " border: 1px solid ${raisedBorder}; border-radius: 8px; font-weight: bold; }"
               "QPushButton:hover { background: ${raisedHover}; }"
               "QPushButton:focus { border: 2px solid ${focusRing}; }";
    case TStyleSheet::ssWelcomePage:
        return "#frWelcome { background-color: ${page}; }";
    case TStyleSheet::ssWelcomeContinue:
        // The focus rule narrows the side padding from 16 to 15 pixels as the border grows from 1
        // to 2, so the button's width does not change with focus.
        return "QPushButton { color: ${white}; border: 1px solid ${blueBorder}; border-radius: 5px;"
               " padding: 0 16px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
               " stop:0 ${brightBlueTop}, stop:1 ${brightBlueBottom}); }"
               "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
               " stop:0 ${brightBlueLightTop}, stop:1 ${brightBlueLightBottom}); }"
               "QPushButton:pressed { background: ${brightBlueBottom}; }"
               "QPushButton:focus { border: 2px solid ${focusRing}; padding: 0 15px; }";
    case TStyleSheet::ssWelcomeSeparator:
        return "background-color: ${separator};";
    case TStyleSheet::ssDrivesPage:
        // The drive list has no background or frame, so the page colour shows between entries.
        return "#frDrives { background-color: ${page}; }"
               "QListWidget#DriveList { background: transparent; border: none; }";
    case TStyleSheet::ssSettingsGear:
        return "QPushButton { border: none; background: transparent; }";
    case TStyleSheet::ssSettingsCallout:
        return "#SettingsCallout { background: ${calloutBackground};"
               " border: 1px solid ${controlBorder}; border-radius: 6px; }";
    case TStyleSheet::ssDriveCancelButton:
        return "QPushButton { color: ${lightText}; border: 1px solid ${controlBorder};"
               " border-radius: 4px; background: ${cancelButton}; }"
               " QPushButton:hover { background: ${cancelButtonHover}; }";
    // The ltBin rule depends on a dropTarget property reading "true", just as the delete sheet's
    // txtErrorsValue rule depends on failed; the crDisksAndFolders rules match those in
    // ssTweaksPage.
    case TStyleSheet::ssResultsPage:
        return R"(
#ResultsFrame { background-color: ${page}; }
#crDisksAndFolders {
    color: ${white}; border: 1px solid ${blueBorder}; border-radius: 4px; padding: 0 6px;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 ${blueTop}, stop:1 ${blueBottom});
}
#crDisksAndFolders:focus { border: 2px solid ${focusRing}; padding: 0 5px; }
#txtDriveLabel { font-size: 15px; font-weight: bold; }
#txtUsed { font-size: 15px; color: ${lightText}; }
#ltBin { background-color: ${binArea}; border-radius: 6px; }
#ltBin[dropTarget="true"] { background-color: ${binAreaDropTarget}; border: 2px dashed ${blueFocus}; }
#rcCollected { background-color: ${binList}; border-radius: 6px; }
#txtDropHere { color: ${dimText}; font-size: 14px; }
#btnDelete {
    color: ${white}; border: 1px solid ${redBorder}; border-radius: 5px; min-height: 26px;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 ${redTop}, stop:1 ${redBottom});
}
#btnDelete:focus { border: 2px solid ${focusRing}; }
#btnDelete:disabled { background-color: ${redDisabled}; color: ${redDisabledText}; border: 1px solid ${redDisabledBorder}; }
#HorzLine { color: ${listSeparator}; }
)";
    case TStyleSheet::ssTweaksPage:
        return R"(
#frDefaultFolders, #frStorageSense, #frSuperFetch, #vsbFolders, #ltFolderRows { background-color: ${page}; }
QScrollArea { border: none; }
#crDisksAndFolders {
    color: ${white}; border: 1px solid ${blueBorder}; border-radius: 4px; padding: 0 6px;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 ${blueTop}, stop:1 ${blueBottom});
}
#crDisksAndFolders:hover {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 ${blueHoverTop}, stop:1 ${blueHoverBottom});
}
#crDisksAndFolders:focus { border: 2px solid ${focusRing}; padding: 0 5px; }
#btnGoBack {
    color: ${goBackText}; border: 1px solid ${rowBorder}; border-radius: 8px;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 ${goBackTop}, stop:1 ${goBackBottom});
}
#btnGoBack:hover {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 ${goBackHoverTop}, stop:1 ${goBackHoverBottom});
}
#rcContent {
    border: 1px solid ${rowBorder}; border-radius: 5px;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 ${rowTop}, stop:1 ${rowBottom});
}
#txtFolderName, #txtCurrentLocation { color: ${wheat}; background: transparent; }
#txtDisplayName { color: ${white}; background: transparent; }
#txtCurrent { color: ${folderPath}; background: transparent; }
#FolderImage { background: transparent; }
#btnChange {
    color: ${greyButtonText}; border: 1px solid ${rowBorder}; border-radius: 10px;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 ${greyButtonTop}, stop:1 ${greyButtonBottom});
}
#btnChange:hover {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 ${greyButtonHoverTop}, stop:1 ${greyButtonHoverBottom});
}
#rcCurrent, #rcAll, #rcManage { border: 1px solid ${controlBorder}; border-radius: 5px; }
#txtEnableForCurrent, #txtEnableForAll, #txtManage { color: ${white}; font-size: 14px; }
#txtEnableForCurrent:disabled, #txtEnableForAll:disabled, #txtManage:disabled { color: ${disabledText}; }
#txtStorageSense, #txtSuperFetch { color: ${darkGrey}; font-size: 14px; }
QRadioButton { color: ${darkGrey}; font-size: 14px; }
QRadioButton:disabled { color: ${disabledText}; }
#txtWarning { color: ${noteRed}; font-size: 13px; }
)";
    case TStyleSheet::ssCalloutLabel:
        return "color: ${calloutText};";
    // Folder lists get an 8-pixel vertical scroll bar instead of the application's 10.
    case TStyleSheet::ssFolderList:
        return R"(
QListWidget { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }
QScrollBar::handle:vertical { background: ${scrollHandle}; border-radius: 4px; min-height: 20px; }
QScrollBar::handle:vertical:hover { background: ${scrollHandleHover}; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
)";
    // ${white@40} gives the caption's close mark a faint white wash under the mouse.
    case TStyleSheet::ssAboutWindow:
        return "#fmAbout { background-color: ${aboutWindow}; }"
               "#rcCaption { background-color: ${aboutCaption}; }"
               "#imgCapClose { background: transparent; border: none; }"
               "#imgCapClose:hover { background: ${white@40}; border-radius: 4px; }"
               "#btnOK { color: ${white}; border: 1px solid ${blueBorder}; border-radius: 7px;"
               " background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
               " stop:0 ${brightBlueTop}, stop:1 ${brightBlueBottom}); }"
               "#btnOK:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
               " stop:0 ${brightBlueDarkTop}, stop:1 ${brightBlueDarkBottom}); }"
               "#btnOK:focus { border: 2px solid ${focusRing}; }";
    // These ids match the object names TAppDialog gives its parts. The dialog and its header and
    // button strips share the window colour, with the darker body between them.
    case TStyleSheet::ssAppDialog:
        return "#AppDialog, #rectHeader, #rectButtons { background-color: ${window}; }"
               "#rectBody { background-color: ${dialogBody}; }"
               "#btnClose { color: ${white}; background: transparent; border: none; }"
               "#btnClose:hover { color: ${white}; background: ${closeHover}; border-radius: 4px; "
               "}";
    // Set on each TAppDialog button, whose width the dialog sets from its caption; the rule has no
    // selector, so it applies to the button itself.
    case TStyleSheet::ssAppDialogButton:
        return "padding: 0;";
    case TStyleSheet::ssDeleteDialog:
        return R"(
#BordersRect { background-color: ${page}; border: 1px solid ${deleteDialogBorder}; }
#btnClose { color: ${closeText}; background: transparent; border: none; font-size: 16px; }
#btnClose:hover { color: ${white}; }
#btnDelete, #btnRescan, #btnCancel, #btnTrash {
    color: ${white}; border-radius: 5px; padding: 6px 10px; font-size: 14px;
}
#btnCancel { background-color: ${cancelButton}; border: 1px solid ${controlBorder}; }
#btnCancel:hover { background-color: ${cancelButtonHover}; }
#btnDelete {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 ${redTop}, stop:1 ${redBottom});
    border: 1px solid ${redBorder};
}
#btnDelete:disabled { background-color: ${redDisabled}; color: ${redDisabledText}; border: 1px solid ${redDisabledBorder}; }
#btnRescan, #btnTrash {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 ${blueTop}, stop:1 ${blueBottom});
    border: 1px solid ${blueBorder};
}
#btnDelete:focus, #btnRescan:focus, #btnCancel:focus, #btnTrash:focus {
    border: 2px solid ${focusRing}; padding: 5px 9px;
}
#txtMessage { color: ${white}; font-size: 16px; }
#txtNote { color: ${errorText}; font-size: 16px; }
#lbItems {
    color: ${silverText}; background-color: ${deleteDialogBorder}; border: none; font-size: 13px;
}
#txtOperation { color: ${white}; font-size: 22px; }
#txtTotal, #txtDeleted, #txtErrors { color: ${lightText}; font-size: 14px; }
#txtTotalValue { color: ${silverText}; font-size: 14px; }
#txtDeletedValue { color: ${successText}; font-size: 14px; }
#txtErrorsValue { color: ${silverText}; font-size: 14px; }
#txtErrorsValue[failed="true"] { color: ${errorText}; }
)";
    }
    // Reached only for a value the switch does not name. An empty sheet clears the widget's own
    // sheet and leaves it to the application sheet.
    return "";
}

// A colour as style sheets write it: #RRGGBB, or #AARRGGBB when translucent.
QString Css(QRgb color) {
    // Alpha 255 gives #rrggbb. Any other alpha is kept in front, so kSplitLine, 0x33000000,
    // becomes #33000000.
    const auto value = QColor::fromRgba(color);
    return value.name(value.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

// The colour's own alpha is replaced by the caller's integer, written as given; red, green and
// blue come from the colour.
QString Rgba(QRgb color, int alpha) {
    const auto value = QColor::fromRgba(color);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(value.red())
        .arg(value.green())
        .arg(value.blue())
        .arg(alpha);
}

// A linear search of kSheetColors by exact, case-sensitive name, returning nullopt for a name not
// in the table.
std::optional<QRgb> SheetColor(QStringView name) {
    for (const auto& [known, value] : kSheetColors) {
        if (name == QLatin1String(known.data(), static_cast<qsizetype>(known.size()))) {
            return value;
        }
    }
    return std::nullopt;
}

// The sheet with each ${name} or ${name@alpha} replaced by its colour.
QString SheetText(const char* source) {
    // Static, so the pattern compiles once. Group 1 is the name in word characters, group 2 the
    // optional decimal alpha after @.
    static const QRegularExpression reference(QStringLiteral(R"(\$\{(\w+)(?:@(\d+))?\})"));
    const auto text = QString::fromLatin1(source);
    QString sheet;
    // done marks where copying stopped: each pass appends the text between the last match and this
    // one, then the replacement.
    qsizetype done = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        sheet += QStringView(text).mid(done, match.capturedStart() - done);
        // Empty when the reference has no @alpha part.
        const auto alpha = match.capturedView(2);
        if (const auto color = SheetColor(match.capturedView(1)); !color) {
            // Left as written, so Qt rejects the sheet and says so.
            sheet += match.capturedView(0);
        } else {
            // With an alpha, Rgba replaces the colour's own, so ${veil@166} becomes rgba(0, 0, 0,
            // 166); without one, ${text} becomes #eeeeee.
            sheet += alpha.isEmpty() ? Css(*color) : Rgba(*color, alpha.toInt());
        }
        done = match.capturedEnd();
    }
    // The tail after the last match, or the whole source when it holds no references.
    sheet += QStringView(text).mid(done);
    return sheet;
}

// Five stops spaced evenly from top to bottom at 0, 0.25, 0.5, 0.75 and 1, each written as
// #aarrggbb so translucent stops keep their alpha.
QString GradientCss(const std::array<std::uint32_t, 5>& stops) {
    QString css = QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1");
    for (std::size_t i = 0; i < stops.size(); ++i) {
        css += QStringLiteral(", stop:%1 %2")
                   .arg(static_cast<double>(i) / 4)
                   .arg(QColor::fromRgba(stops[i]).name(QColor::HexArgb));
    }
    return css + QLatin1Char(')');
}

// A colour as the rich texts write it.
QString HtmlColor(QRgb color) {
    // name() drops alpha and writes #rrggbb, here uppercased, so kWhite becomes #FFFFFF.
    return QColor::fromRgba(color).name().toUpper();
}

} // namespace

void ApplyAppStyle(QApplication& application) {
    // Fusion when it can be created; otherwise the current style stays, and the palette and sheet
    // below still apply.
    if (auto* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        application.setStyle(fusion);
    }
    // Fills the palette roles the sheets do not set, such as list bases, plain buttons, highlights
    // and tool tips.
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(colors::kWindow));
    palette.setColor(QPalette::WindowText, QColor(colors::kText));
    palette.setColor(QPalette::Base, QColor(colors::kBase));
    palette.setColor(QPalette::AlternateBase, QColor(colors::kAlternateBase));
    palette.setColor(QPalette::Text, QColor(colors::kText));
    palette.setColor(QPalette::Button, QColor(colors::kButton));
    palette.setColor(QPalette::ButtonText, QColor(colors::kText));
    palette.setColor(QPalette::Highlight, QColor(colors::kLink));
    palette.setColor(QPalette::HighlightedText, QColor(colors::kWhite));
    palette.setColor(QPalette::Link, QColor(colors::kLink));
    palette.setColor(QPalette::ToolTipBase, QColor(colors::kCalloutFill));
    palette.setColor(QPalette::ToolTipText, QColor(colors::kDarkText));
    application.setPalette(palette);
    // References are resolved once here, so a later change to the table needs another call.
    application.setStyleSheet(SheetText(kApplicationSheet));
    // Last: a new style (the sheet's is one) gives lists, menus and tips the system's own fonts
    // again, which on Windows are smaller faces than the pages were laid out for; this font
    // replaces them all.
    application.setFont(AppFont(TFontFace::ffInterface, 13));
}

// The application sheet's kvxStyle selectors match this property; the pointing-hand cursor marks
// the button as clickable.
void SetKvxButtonStyle(QWidget* button) {
    button->setProperty("kvxStyle", QStringLiteral("button"));
    button->setCursor(Qt::PointingHandCursor);
}

// Replaces the widget's whole sheet, including any colour SetTextColor gave it earlier.
void SetStyleSheet(QWidget* widget, TStyleSheet sheet) {
    widget->setStyleSheet(SheetText(SheetSource(sheet)));
}

// A declaration list without a selector, so it applies to the widget itself. It replaces any sheet
// already on the widget, and a later SetStyleSheet call discards it in turn.
void SetTextColor(QWidget* label, QRgb color, bool bold) {
    auto sheet = QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name(QColor::HexArgb));
    if (bold) {
        sheet += QStringLiteral(" font-weight: bold;");
    }
    label->setStyleSheet(sheet);
}

// Styles two buttons drawn as one. The main button has the rounded left corners, and the side
// button has the rounded right corners plus a 1-pixel line on its left as the divider. Both share
// the text colour and the five-stop fill and hover gradients; the side button's menu indicator has
// zero width.
void SetSplitButtonColors(QPushButton* main, QPushButton* side, const TButtonColors& buttonColors) {
    const auto text = QColor::fromRgba(buttonColors.Text).name(QColor::HexArgb);
    const auto fill = GradientCss(buttonColors.Fill);
    const auto hover = GradientCss(buttonColors.Hover);
    main->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; border-top-left-radius: 4px;"
                       " border-bottom-left-radius: 4px; background: %2; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:focus { border: 2px solid %4; }")
            .arg(text, fill, hover, Css(colors::kFocusRing)));
    // %4 is the divider and %5 the focus ring; under focus the 2-pixel ring replaces the divider
    // along with the other borders.
    side->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; border-left: 1px solid %4;"
                       " border-top-right-radius: 4px; border-bottom-right-radius: 4px;"
                       " background: %2; } QPushButton:hover { background: %3; }"
                       "QPushButton::menu-indicator { width: 0; }"
                       "QPushButton:focus { border: 2px solid %5; }")
            .arg(text, fill, hover, Css(colors::kSplitLine), Css(colors::kFocusRing)));
}

void SetResultsVeil(QWidget* veil, double opacity) {
    // Opacity from 0 to 1 becomes alpha from 0 to 255: 0.5 gives qRound(127.5) = 128, which
    // replaces the veil colour's own alpha.
    veil->setStyleSheet(QStringLiteral("background-color: %1;")
                            .arg(Rgba(colors::kResultsVeil, qRound(opacity * 255))));
}

// Both texts are HTML-escaped, so a < or & shows as written. The caption is in light text and the
// label in the caller's colour, without its alpha.
QString FileSizeLimitHtml(const QString& caption, QRgb limitColor, const QString& label) {
    return QStringLiteral("<span style=\"color:%1\">%2</span> <span style=\"color:%3\">%4</span>")
        .arg(HtmlColor(colors::kLightText), caption.toHtmlEscaped(),
             QColor::fromRgba(limitColor).name(), label.toHtmlEscaped());
}

// Only the size gets a colour span; the caption after it takes the surrounding text colour.
QString CollectedSizeHtml(const QString& size, const QString& caption) {
    return QStringLiteral("<span style=\"color:%1\">%2</span> %3")
        .arg(HtmlColor(colors::kWhite), size.toHtmlEscaped(), caption.toHtmlEscaped());
}

} // namespace korvane
