#pragma once

#include <QRgb>

// The colours of the dark look, by role. Style sheets, the palette and painting take them from
// here; the engine's drawing rules (the drive entries' badges, bars and buttons, the results
// slices) keep theirs beside the rules that choose them.
namespace korvane::colors {

// Windows, pages and dialogs.
inline constexpr QRgb kWindow = 0xFF222222;
inline constexpr QRgb kPage = 0xFF292C32;
inline constexpr QRgb kBorder = 0xFF2C2C2C;
inline constexpr QRgb kDialogBody = 0xFF111111;
inline constexpr QRgb kAboutWindow = 0xFF272C32;
inline constexpr QRgb kAboutCaption = 0xFF232629;
inline constexpr QRgb kAboutFrame = 0xFF696969;
inline constexpr QRgb kDeleteDialogBorder = 0xFF3C4048;
// Under a modal window over the main window, and over the results page under the delete dialog.
inline constexpr QRgb kVeil = 0xFF000000;
inline constexpr QRgb kResultsVeil = 0xFF232020;

// The palette's fields that no style sheet covers.
inline constexpr QRgb kBase = 0xFF1A1A1A;
inline constexpr QRgb kAlternateBase = 0xFF262626;
inline constexpr QRgb kButton = 0xFF333333;

// Text.
inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr QRgb kText = 0xFFEEEEEE;
inline constexpr QRgb kLightText = 0xFFDDDDDD;
inline constexpr QRgb kSilverText = 0xFFC0C0C0;
inline constexpr QRgb kCloseText = 0xFFBBBBBB;
inline constexpr QRgb kSizeText = 0xFFB8B8B8;
inline constexpr QRgb kGreyText = 0xFFA0A0A0;
inline constexpr QRgb kDimText = 0xFF9A9A96;
inline constexpr QRgb kDisabledText = 0xFF6A6D73;
inline constexpr QRgb kDarkText = 0xFF111111;
inline constexpr QRgb kErrorText = 0xFFFF4040;
inline constexpr QRgb kSuccessText = 0xFF3CC157;
inline constexpr QRgb kLink = 0xFF276BE7;
inline constexpr QRgb kWelcomeLink = 0xFF00BFFF;
inline constexpr QRgb kAboutLink = 0xFF6495ED;

// Controls.
inline constexpr QRgb kRaised = 0xFF3A3F47;
inline constexpr QRgb kRaisedHover = 0xFF4A505A;
inline constexpr QRgb kRaisedBorder = 0xFF555B66;
inline constexpr QRgb kCloseHover = 0xFF3A3A3A;
inline constexpr QRgb kCalloutBackground = 0xFF33373F;
inline constexpr QRgb kControlBorder = 0xFF5A5F66;
inline constexpr QRgb kScrollHandle = 0xFF4A4F57;
inline constexpr QRgb kScrollHandleHover = 0xFF666C75;
inline constexpr QRgb kCancelButton = 0xFF41464E;
inline constexpr QRgb kCancelButtonHover = 0xFF50565F;
// The line between the two halves of a drive entry's Scan/View button.
inline constexpr QRgb kSplitLine = 0x33000000;
inline constexpr QRgb kIndicator = 0xFF2A2A2A;
inline constexpr QRgb kIndicatorBorder = 0xFF8A8A8A;
inline constexpr QRgb kSeparator = 0xFFA7A7A7;
inline constexpr QRgb kListSeparator = 0xFF3A3D44;
inline constexpr QRgb kFigureDot = 0xFF8A8A8A;
inline constexpr QRgb kBinArea = 0xFF23262B;
inline constexpr QRgb kBinList = 0xFF1C1E22;
// The results page's bin while something is dragged over it, and its lists' rows under the
// mouse and their scroll bars.
inline constexpr QRgb kBinAreaDropTarget = 0xFF283245;
inline constexpr QRgb kListHover = 0xFF33373F;

// The blue buttons: the program's own button look and the results page's way back.
inline constexpr QRgb kBlueTop = 0xFF3A7BEA;
inline constexpr QRgb kBlueBottom = 0xFF1F5BC4;
inline constexpr QRgb kBlueHoverTop = 0xFF5592F5;
inline constexpr QRgb kBlueHoverBottom = 0xFF2E6CD6;
inline constexpr QRgb kBlueBorder = 0xFF16469A;
inline constexpr QRgb kBlueFocus = 0xFF7FB0FF;
// The ring of the button that has the keyboard: near white, so it stands out from the blue fill
// and from the dark page around it alike.
inline constexpr QRgb kFocusRing = 0xFFF4F8FF;
// The brighter blue of the welcome page's and the About window's main buttons, which lighten
// and darken under the mouse respectively.
inline constexpr QRgb kBrightBlueTop = 0xFF3C86F0;
inline constexpr QRgb kBrightBlueBottom = 0xFF1B56C0;
inline constexpr QRgb kBrightBlueLightTop = 0xFF5C9CF7;
inline constexpr QRgb kBrightBlueLightBottom = 0xFF2C6AD6;
inline constexpr QRgb kBrightBlueDarkTop = 0xFF2A6AD0;
inline constexpr QRgb kBrightBlueDarkBottom = 0xFF123E92;
// The red of the delete buttons.
inline constexpr QRgb kRedTop = 0xFFE5484D;
inline constexpr QRgb kRedBottom = 0xFFB3262B;
inline constexpr QRgb kRedBorder = 0xFF8E1E22;
inline constexpr QRgb kRedDisabled = 0xFF5A3A3B;
inline constexpr QRgb kRedDisabledText = 0xFF9A8A8A;
inline constexpr QRgb kRedDisabledBorder = 0xFF4A2A2B;

// The yellow callouts: tool tips, the results page's path and crumbs, the About window's
// confirmation.
inline constexpr QRgb kCalloutFill = 0xFFFDFBDB;
inline constexpr QRgb kCalloutStroke = 0xFFB1B1B1;
inline constexpr QRgb kCalloutText = 0xFF222222;

// The tweak pages: the folder rows' captions, paths and "Change" buttons, the "Go Back"
// button, the radio groups' frames and texts, and the red notes.
inline constexpr QRgb kWheat = 0xFFF5DEB3;
inline constexpr QRgb kFolderPath = 0xFFB6B6B6;
inline constexpr QRgb kRowTop = 0xFF3A3D44;
inline constexpr QRgb kRowBottom = 0xFF2A2C31;
inline constexpr QRgb kRowBorder = 0xFF808080;
inline constexpr QRgb kGreyButtonTop = 0xFFE0E0E0;
inline constexpr QRgb kGreyButtonBottom = 0xFFA8A8A8;
inline constexpr QRgb kGreyButtonHoverTop = 0xFFF4F4F4;
inline constexpr QRgb kGreyButtonHoverBottom = 0xFFC4C4C4;
inline constexpr QRgb kGreyButtonText = 0xFF1F1F1F;
inline constexpr QRgb kGoBackText = 0xFFAAAAAA;
inline constexpr QRgb kGoBackTop = 0xFF40444C;
inline constexpr QRgb kGoBackBottom = 0xFF26282D;
inline constexpr QRgb kGoBackHoverTop = 0xFF50555E;
inline constexpr QRgb kGoBackHoverBottom = 0xFF34373E;
inline constexpr QRgb kDarkGrey = 0xFFA9A9A9;
inline constexpr QRgb kNoteRed = 0xFFDF0000;

} // namespace korvane::colors
