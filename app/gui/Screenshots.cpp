/*
 * Saves pictures of each page and dialog of the main window, offscreen, once for every language
 * the controller lists. RunScreenshots switches the language and hands a TShot to RenderLanguage.
 * RenderLanguage builds a fresh main window so its texts come up in that language, then steps
 * through the pages, the about box and three sample dialogs. TShot carries the target folder and
 * current language code and counts written and failed pictures across all languages; any failure
 * makes the exit code 1.
 */
#include "app/gui/Screenshots.h"

#include "app/LanguagesFolder.h"
#include "app/gui/MainForm.h"
#include "common/LanguageController.h"
#include "ui/gui/About.h"
#include "ui/gui/AppDialog.h"
#include "ui/gui/AppStyle.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>
#include <string>

namespace korvane {

namespace {

struct TShot {
    QString Folder;
    QString Code;
    int Written = 0;
    int Failed = 0;

    // Handles pending events first so the widget is laid out and repainted before it is grabbed.
    // The file is named "<name>-<code>.png", e.g. "drives-de.png".
    void Save(QWidget& widget, const char* name) {
        QApplication::processEvents();
        const auto file = QDir(Folder).filePath(QStringLiteral("%1-%2.png").arg(name, Code));
        if (widget.grab().save(file)) {
            ++Written;
        } else {
            ++Failed;
            std::fprintf(stderr, "korvane: cannot write %s\n", file.toLocal8Bit().constData());
        }
    }
};

// Builds the window and dialogs inside the function, so each language gets widgets constructed
// after its switch.
void RenderLanguage(TShot& shot) {
    TfmMain mainWindow;
    mainWindow.show();
    shot.Save(mainWindow, "welcome");
    for (const auto& [step, name] : {std::pair{TCurrentStep::csDrives, "drives"},
                                     std::pair{TCurrentStep::csResults, "results"},
                                     std::pair{TCurrentStep::csDefaultFolders, "default-folders"},
                                     std::pair{TCurrentStep::csStorageSense, "storage-sense"},
                                     std::pair{TCurrentStep::csSuperFetch, "superfetch"}}) {
        mainWindow.SetCurrentStep(step);
        shot.Save(mainWindow, name);
    }

    TfmAbout about(&mainWindow);
    about.UpdateInfo();
    about.show();
    shot.Save(about, "about");
    // Calls the copy link's click handler directly, so the second picture shows the about box
    // after copying.
    about.lCopyToClipboardClick();
    shot.Save(about, "about-copied");
    about.hide();

    TAppDialog error(mtError, "", "The system cannot find the path specified.", {"OK"}, 1, "",
                     TAppDialogCheckState::dcsHidden, true, &mainWindow);
    error.show();
    shot.Save(error, "dialog-error");
    error.hide();

    TAppDialog info(mtInformation, "", "Operation completed successfully", {"OK"}, 1, "",
                    TAppDialogCheckState::dcsHidden, false, &mainWindow);
    info.show();
    shot.Save(info, "dialog-info");
    info.hide();

    TAppDialog confirm(mtConfirmation, "Automatic Update",
                       "Do You want to download and install this update?", {"Yes", "No", "Cancel"},
                       1, "Do not show again", TAppDialogCheckState::dcsUnchecked, false,
                       &mainWindow);
    confirm.show();
    shot.Save(confirm, "dialog-confirm");
    confirm.hide();
}

} // namespace

int RunScreenshots(int& argc, char** argv, std::string_view folder) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ApplyAppStyle(application);
    const QString target = QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size()));
    if (!QDir().mkpath(target)) {
        std::fprintf(stderr, "korvane: cannot create %s\n", target.toLocal8Bit().constData());
        return 1;
    }
    auto& languages = LanguageController();
    languages.SetLanguagesPath(ProgramLanguagesFolder());
    // Code starts empty and is set for each language before rendering; Written and Failed start at
    // 0 and add up over all languages.
    TShot shot{target, {}};
    const auto supported = languages.SupportedLanguages();
    for (const auto& [code, name] : supported) {
        languages.SetCurrentLanguage(code);
        shot.Code = QString::fromStdString(code);
        RenderLanguage(shot);
    }
    std::printf("%d pictures written to %s\n", shot.Written, target.toLocal8Bit().constData());
    // A failed picture does not stop the run; the remaining pictures are still written and the
    // count printed before the exit code reports the failure.
    return shot.Failed == 0 ? 0 : 1;
}

} // namespace korvane
