/*
 * Checks the application's look under Qt Test: every style sheet the style module produces must
 * expand fully and be accepted by Qt, windows and pages must paint their backgrounds in the
 * expected colour constants, a focused button must show a bright ring on its left edge, and menus
 * and check boxes must draw their state. Each slot calls ApplyAppStyle on qApp itself, so no slot
 * depends on another having run first. The measurements grab widgets into images and read pixel
 * colour or lightness, where QColor lightness runs from 0 to 255.
 */
#include "gui/base/AppStyle.h"

#include "common/LanguageController.h"
#include "gui/about/About.h"
#include "gui/base/AppDialog.h"
#include "gui/drives/DriveListItem.h"
#include "gui/drives/DrivesFrame.h"
#include "gui/results/DeleteDialog.h"
#include "gui/results/ResultsFrame.h"
#include "gui/shell/MainForm.h"
#include "gui/switches/SuperFetchFrame.h"
#include "gui/welcome/WelcomeFrame.h"
#include "support/QtTestMain.h"
#include "system/DrivesPageRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QtMath>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvane {

// Every colour of the style sheets comes from the style module's constants; a sheet that names
// one the module does not know is rejected by Qt, which says so.
class AppStyleTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first slot, so the language controller has its path set before any
    // frame below is built.
    void initTestCase() { LanguageController().SetLanguagesPath({}); }

    // Runs before every slot, arming failOnWarning for the current slot only; the case-insensitive
    // pattern matches both "stylesheet" and "style sheet", so a sheet Qt cannot parse fails the
    // slot instead of only being logged.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("(?i)style ?sheet"))); }

    void everySheetParses() {
        ApplyAppStyle(*qApp);
        // A "${" left in a sheet means a placeholder was never substituted.
        QVERIFY(!qApp->styleSheet().contains(QStringLiteral("${")));
        // Walks the enum values from 0 through ssDeleteDialog inclusive, so a value added after
        // ssDeleteDialog would not be covered.
        for (int sheet = 0; sheet <= static_cast<int>(TStyleSheet::ssDeleteDialog); ++sheet) {
            QPushButton widget;
            SetStyleSheet(&widget, static_cast<TStyleSheet>(sheet));
            // The message is the sheet's number, so a failure names which sheet was empty.
            QVERIFY2(!widget.styleSheet().isEmpty(), qPrintable(QString::number(sheet)));
            QVERIFY2(!widget.styleSheet().contains(QStringLiteral("${")),
                     qPrintable(widget.styleSheet()));
            // Polishing makes Qt parse the sheet now, while the warning trap is armed; these
            // widgets are never shown, so without it the sheet would not be parsed at all.
            widget.ensurePolished();
        }
        // The remaining helpers also set sheets on their widgets, and each of those is polished
        // below so it is parsed too.
        QPushButton main;
        QPushButton side;
        SetSplitButtonColors(&main, &side, DoneButtonColors());
        QLabel label;
        SetTextColor(&label, colors::kGreyText, true);
        QWidget veil;
        SetResultsVeil(&veil, 0.9);
        for (QWidget* widget : std::initializer_list<QWidget*>{&main, &side, &label, &veil}) {
            widget->ensurePolished();
        }
    }

    // For each window or page: build it, enlarge it, grab it, and compare one pixel of plain
    // background with the expected colour constant.
    void windowsAndPagesPaintTheirBackgroundsInTheirColours() {
        ApplyAppStyle(*qApp);
        struct TCase {
            const char* Name;
            std::function<std::unique_ptr<QWidget>()> Make;
            // A point of plain background, from the widget's size.
            std::function<QPoint(QSize)> At;
            QRgb Background;
        };
        // On a 400 by 300 grab this is (396, 4), clear of the right edge.
        const auto topRight = [](QSize size) { return QPoint(size.width() - 4, 4); };
        // On a 400 by 300 grab this is (4, 150).
        const auto leftMiddle = [](QSize size) { return QPoint(4, size.height() / 2); };
        const TCase cases[] = {
            {"welcome", [] { return std::make_unique<TfrWelcomeFrame>(); }, topRight,
             colors::kPage},
            {"superfetch", [] { return std::make_unique<TfrSuperFetchFrame>(); }, leftMiddle,
             colors::kPage},
            {"drives",
             [] {
                 return std::make_unique<TfrDrivesFrame>(TfrDrivesFrame::TOptions{{}, false},
                                                         nullptr);
             },
             leftMiddle, colors::kPage},
            {"results", [] { return std::make_unique<TfrResultsFrame>(); }, leftMiddle,
             colors::kPage},
            {"delete dialog",
             [] {
                 return std::make_unique<TfmDeleteDialog>(std::vector<TCollectedItem>{}, 0,
                                                          nullptr);
             },
             leftMiddle, colors::kPage},
            {"about", [] { return std::make_unique<TfmAbout>(); }, leftMiddle,
             colors::kAboutWindow},
            {"message header",
             [] {
                 // The dialog is checked at its top-left corner, inside the message header,
                 // against kWindow rather than kPage.
                 return std::make_unique<TAppDialog>(mtInformation, "", "Done",
                                                     std::vector<std::string>{"OK"}, 1, "",
                                                     TAppDialogCheckState::dcsHidden, false);
             },
             [](QSize) { return QPoint(4, 4); }, colors::kWindow},
        };
        for (const auto& [name, make, at, background] : cases) {
            const auto widget = make();
            // expandedTo keeps the larger size in each dimension: a 300 by 200 widget becomes 400
            // by 300, a 500 by 200 one 500 by 300.
            widget->resize(widget->size().expandedTo(QSize(400, 300)));
            const auto picture = widget->grab().toImage();
            const auto point = at(picture.size());
            // The comparison includes alpha, so a translucent fill fails as well as a wrong
            // colour.
            QVERIFY2(picture.pixelColor(point).rgba() == background, name);
        }
    }

    // The button that has the keys wears a near-white ring that stands out from its blue and from
    // the dark page, at any scale (ctest runs this at 1.5 too): the ring is the brightest thing at
    // the button's left edge, which is far darker without the keys.
    void theButtonWithTheKeysWearsARing() {
        ApplyAppStyle(*qApp);
        struct TCase {
            const char* Name;
            std::function<std::unique_ptr<QWidget>()> Make;
            const char* Button;
        };
        // Each case pairs a widget factory with the object name of the button to look for inside
        // it.
        const TCase cases[] = {
            {"the program's button",
             [] {
                 auto window = std::make_unique<QWidget>();
                 // Parented to the window, the button is owned by the returned unique_ptr.
                 auto* button = new QPushButton(QStringLiteral("Scan"), window.get());
                 button->setObjectName(QStringLiteral("button"));
                 SetKvxButtonStyle(button);
                 // Placed inside the 400 by 300 window, so it is visible once the window is shown.
                 button->setGeometry(20, 20, 120, 34);
                 return window;
             },
             "button"},
            {"Continue", [] { return std::make_unique<TfrWelcomeFrame>(); }, "btnContinue"},
            {"an entry's Scan",
             [] {
                 // The row renders an entry that outlives it.
                 static const TScanEntry entry(1, "/srv", nullptr);
                 return std::make_unique<TDriveListItem>(entry, QStringLiteral("srv"),
                                                         QStringLiteral("/srv"), nullptr);
             },
             "scanbtn"},
            {"the way back", [] { return std::make_unique<TfrResultsFrame>(); },
             "crDisksAndFolders"},
            {"Move to Trash",
             [] {
                 return std::make_unique<TfmDeleteDialog>(
                     std::vector<TCollectedItem>{
                         {std::filesystem::path("/srv/a").native(), 10, false, std::nullopt}},
                     10, nullptr);
             },
             "btnTrash"},
            {"the About window's OK", [] { return std::make_unique<TfmAbout>(); }, "btnOK"},
            {"a language's flag", [] { return std::make_unique<TfmMain>(); }, "de"},
            {"the About button", [] { return std::make_unique<TfmMain>(); }, "btnAbout"},
        };
        for (const auto& [name, make, buttonName] : cases) {
            const auto window = make();
            window->resize(window->size().expandedTo(QSize(400, 300)));
            // A button takes focus only in an active window, so the window is shown, activated and
            // waited for before any focus change.
            window->show();
            window->activateWindow();
            QVERIFY2(QTest::qWaitForWindowActive(window.get()), name);
            // findChild searches all descendants by object name, so the button may sit deep inside
            // the frame.
            auto* button = window->findChild<QPushButton*>(QLatin1String(buttonName));
            QVERIFY2(button != nullptr && button->isVisible(), name);
            // The brightest pixel of the middle third of the left edge, two logical pixels wide.
            const auto edge = [button] {
                const auto picture = button->grab().toImage();
                // Counts device pixels: at a ratio of 1.5, qCeil(3.0) gives 3 columns; at 1.0 it
                // gives 2.
                const int width = qCeil(2 * picture.devicePixelRatio());
                int lightness = 0;
                // For a 34-pixel-high grab this scans rows 11 to 21, away from the rounded
                // corners.
                for (int y = picture.height() / 3; y < picture.height() * 2 / 3; ++y) {
                    for (int x = 0; x < width; ++x) {
                        lightness = std::max(lightness, picture.pixelColor(x, y).lightness());
                    }
                }
                return lightness;
            };
            // Both grabs are of the same button in the same window, so focus is the only thing
            // that differs between the two readings.
            button->clearFocus();
            QVERIFY2(!button->hasFocus(), name);
            const int without = edge();
            button->setFocus();
            QVERIFY2(button->hasFocus(), name);
            const int with = edge();
            // The focused edge must reach at least 235 of 255, and the unfocused edge must stay at
            // or below 170.
            QVERIFY2(with >= 235, qPrintable(QStringLiteral("%1: %2").arg(name).arg(with)));
            QVERIFY2(without <= 170, qPrintable(QStringLiteral("%1: %2").arg(name).arg(without)));
        }
    }

    // A disabled menu item is drawn in the dimmed colour, an enabled one in the text colour; a
    // checked box shows a white tick on its blue fill.
    void disabledMenuItemsAndCheckedBoxesShowTheirState() {
        ApplyAppStyle(*qApp);
        // QRect's right() and bottom() are inclusive, hence the <= bounds.
        const auto brightest = [](const QImage& picture, QRect area) {
            int lightness = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    lightness = std::max(lightness, picture.pixelColor(x, y).lightness());
                }
            }
            return lightness;
        };
        QMenu menu;
        auto* enabled = menu.addAction(QStringLiteral("Open ..."));
        auto* disabled = menu.addAction(QStringLiteral("Rescan"));
        disabled->setEnabled(false);
        // Polishing and sizing to the hint lays out the actions, so actionGeometry returns real
        // rectangles before the grab.
        menu.ensurePolished();
        menu.resize(menu.sizeHint());
        const auto picture = menu.grab().toImage();
        const int enabledText = brightest(picture, menu.actionGeometry(enabled));
        const int disabledText = brightest(picture, menu.actionGeometry(disabled));
        // Antialiasing leaves a glyph's edges between text and background, never beyond.
        QVERIFY(std::abs(enabledText - QColor(colors::kText).lightness()) <= 8);
        // The same tolerance of 8 lightness steps applies to the dimmed colour.
        QVERIFY(std::abs(disabledText - QColor(colors::kDisabledText).lightness()) <= 8);

        QCheckBox box(QStringLiteral("Check"));
        // The box is grabbed without being shown; only the 16-pixel strip at its left edge is
        // measured, across its full height.
        box.resize(box.sizeHint());
        box.setChecked(false);
        const int clear = brightest(box.grab().toImage(), QRect(0, 0, 16, box.height()));
        box.setChecked(true);
        const int ticked = brightest(box.grab().toImage(), QRect(0, 0, 16, box.height()));
        // Unticked, nothing in the strip is brighter than 199; the white tick must push the
        // brightest pixel above 240.
        QVERIFY(clear < 200);
        QVERIFY(ticked > 240);
    }
};

} // namespace korvane

KORVANE_QTEST_MAIN(korvane::AppStyleTest)
#include "AppStyleTest.moc"
