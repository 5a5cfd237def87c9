#pragma once

#include "gui/base/AppColors.h"
#include "gui/base/AppFonts.h"

#include <QString>

#include <cstdint>

class QApplication;
class QPushButton;
class QWidget;

namespace korvane {

struct TButtonColors;

// Installs the style, palette, font and style sheet on the application. Buttons that want the
// program's own button look carry the property kvxStyle = "button".
void ApplyAppStyle(QApplication& application);

// Marks a push button with the program's button look.
void SetKvxButtonStyle(QWidget* button);

// The style sheets of particular windows, pages and controls. Each is set on one widget and
// reaches its children; the selectors in it name the object names that widget's code gives.
enum class TStyleSheet : std::uint8_t {
    // The main window: its frame, the veil beneath modal windows, the language flags and "?".
    ssMainBorders,
    ssModalVeil,
    ssLanguageFlag,
    ssAboutButton,
    ssWelcomePage,
    ssWelcomeContinue,
    ssWelcomeSeparator,
    ssDrivesPage,
    ssSettingsGear,
    ssSettingsCallout,
    ssDriveCancelButton,
    ssResultsPage,
    // The results page's path and crumbs, and its and the bin's lists.
    ssCalloutLabel,
    ssFolderList,
    ssAboutWindow,
    ssAppDialog,
    ssAppDialogButton,
    ssDeleteDialog,
    // The default-folders, Storage Sense and SuperFetch pages and the folder rows.
    ssTweaksPage,
};

void SetStyleSheet(QWidget* widget, TStyleSheet sheet);

// A label's text colour, optionally bold.
void SetTextColor(QWidget* label, QRgb color, bool bold = false);

// The two halves of a drive entry's Scan/View button in the gradients of its state.
void SetSplitButtonColors(QPushButton* main, QPushButton* side, const TButtonColors& buttonColors);

// The results page's veil at an opacity from 0 (clear) to 1.
void SetResultsVeil(QWidget* veil, double opacity);

// The size-limit text of the drives page's callout: the caption and the limit's label in its
// colour. Both are plain text.
QString FileSizeLimitHtml(const QString& caption, QRgb limitColor, const QString& label);

// The results page's bin caption once it holds something: the collected size, then a plain text.
QString CollectedSizeHtml(const QString& size, const QString& caption);

} // namespace korvane
