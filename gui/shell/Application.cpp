#include "gui/shell/Application.h"

#include "app/AppSettings.h"
#include "app/LanguagesFolder.h"
#include "common/AppLog.h"
#include "common/LanguageController.h"
#include "common/QuietLog.h"
#include "gui/base/AppStyle.h"
#include "gui/base/ButtonKeys.h"
#include "gui/base/ModalWindows.h"
#include "gui/shell/MainForm.h"
#include "gui/update/QtUpdateHttp.h"
#include "gui/update/UpdateWindow.h"
#include "system/DriveStatus.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace korvane {

std::optional<TUpdateSource> BuildUpdateSource() {
    if (!UpdateCheckEnabled()) {
        return std::nullopt;
    }
    return TUpdateSource{DefaultUpdateSettings(), [] { return TQtUpdateHttp::Make(); },
                         SystemInstallerLaunch()};
}

namespace {

// As the application object goes, Qt waits for the host-name lookups still running in its lookup
// threads, which the system cannot cancel: with a name server that does not answer, an update
// check started just before the window closed held the program for many seconds. By then every
// window is gone, the settings are saved and the clipboard has been handed to the desktop, so the
// program writes its log and ends there.
void EndWithoutWaitingForLookups(QCoreApplication& application, const int& exitCode) {
    QObject::connect(&application, &QObject::destroyed, [&exitCode] {
        AppLog().Commit();
        std::fflush(nullptr);
        std::_Exit(exitCode);
    });
}

} // namespace

int RunApplication(int& argc, char** argv, std::optional<TUpdateSource> update) {
    // The disks' health answers are ready before the drives page asks for them.
    WarmStatusCache();
    AppLog().Initialize("Korvane", "kvx", {}, 7, TLogLevel::All);
    LogQuietly("Application startup", TLogLevel::All);
    LanguageController().SetLanguagesPath(ProgramLanguagesFolder());
    AppSettings().LoadSettings();

    int exitCode = 0;
    std::unique_ptr<TfmMain> mainWindow;
    {
        QApplication application(argc, argv);
        EndWithoutWaitingForLookups(application, exitCode);
        application.setApplicationName(QStringLiteral("Korvane"));
        // Lets the desktop match the window to the installed entry and its icon.
        QGuiApplication::setDesktopFileName(QStringLiteral("org.korvane.Korvane"));
        ApplyAppStyle(application);
        PressFocusedButtonsOnReturn(application);
        QTimer commitTimer;
        commitTimer.setInterval(1000);
        QObject::connect(&commitTimer, &QTimer::timeout, [] {
            try {
                AppLog().CommitTimerTick();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "korvane: %s\n", e.what());
            }
        });
        commitTimer.start();
        mainWindow = std::make_unique<TfmMain>();
        if (update) {
            mainWindow->SetStartupCheck([window = mainWindow.get(), update] {
                CheckForUpdates(window, update->Settings, update->MakeHttp(), update->Launch);
            });
            mainWindow->SetUpdateWindow([window = mainWindow.get(), update] {
                TfmUpdate updateWindow(update->Settings, update->MakeHttp(), update->Launch,
                                       window);
                ExecFaded(updateWindow, [&updateWindow, window] {
                    updateWindow.move(window->geometry().center() - updateWindow.rect().center());
                });
            });
        }
        mainWindow->show();
        exitCode = QApplication::exec();
        LogQuietly("Application shutdown", TLogLevel::All);
        mainWindow.reset();
    }
    return exitCode;
}

} // namespace korvane
