/*
 * Drives an offscreen main window through a real drive scan and a folder scan, then saves one
 * picture of the drives page in English and one in German. The order matters: the languages folder
 * is set before the window is built, the drive scan must finish before the loop, and each language
 * switch is followed by a restart of the /usr entry so the picture shows it running.
 */
#include "app/gui/DrivesScreenshots.h"

#include "app/LanguagesFolder.h"
#include "app/gui/MainForm.h"
#include "common/LanguageController.h"
#include "system/gui/DriveListItem.h"
#include "system/gui/DrivesFrame.h"
#include "ui/gui/AppStyle.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>

#include <cstdio>

namespace korvane {

namespace {

// Keeps the event loop turning for the given time so that queued signals, repaints and scan
// progress are handled; it busy-waits in slices of up to 10 ms.
void WaitFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

} // namespace

int RunDrivesScreenshots(int& argc, char** argv, std::string_view folder) {
    // Set before QApplication is constructed, since Qt picks its platform then; this lets the run
    // work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ApplyAppStyle(application);
    const QString target = QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size()));
    if (!QDir().mkpath(target)) {
        std::fprintf(stderr, "korvane: cannot create %s\n", target.toLocal8Bit().constData());
        return 1;
    }
    LanguageController().SetLanguagesPath(ProgramLanguagesFolder());
    LanguageController().SetCurrentLanguage("en");
    TfmMain mainWindow;
    mainWindow.show();
    mainWindow.SetCurrentStep(TCurrentStep::csDrives);
    auto* page = qobject_cast<TfrDrivesFrame*>(mainWindow.GetStepFrame());
    if (page == nullptr || page->ItemCount() == 0) {
        std::fputs("korvane: the drives page lists no drive\n", stderr);
        return 1;
    }
    const QString scanning = QStringLiteral("/usr");
    // Replaces the folder dialog with a fixed answer, so the click below adds /usr and the
    // temporary folder without user input.
    page->SetFolderChooser([scanning](const QString&, QStringList& folders) {
        folders = {scanning, QDir::tempPath()};
        return true;
    });
    page->ScanFolderButton()->click();

    auto* drive = page->Item(0);
    drive->ScanButton()->click();
    // Polls with no time limit; the loop ends only once the first drive's status becomes
    // isScanDone.
    while (drive->Info().Status != TScanItemStatus::isScanDone) {
        WaitFor(100);
    }
    int failed = 0;
    for (const char* code : {"en", "de"}) {
        LanguageController().SetCurrentLanguage(code);
        WaitFor(100);
        TScanItemInfo rescan;
        rescan.Path = scanning.toStdString();
        // Starts a fresh scan of the /usr entry, so after the 400 ms wait each picture shows it
        // running with live counters.
        page->ScanItem(rescan);
        WaitFor(400);
        const auto file =
            QDir(target).filePath(QStringLiteral("drives-scans-%1.png").arg(QLatin1String(code)));
        if (!mainWindow.grab().save(file)) {
            std::fprintf(stderr, "korvane: cannot write %s\n", file.toLocal8Bit().constData());
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

} // namespace korvane
