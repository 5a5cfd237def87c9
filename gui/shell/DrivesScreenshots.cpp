#include "gui/shell/DrivesScreenshots.h"

#include "app/LanguagesFolder.h"
#include "common/LanguageController.h"
#include "gui/base/AppStyle.h"
#include "gui/base/PathText.h"
#include "gui/drives/DriveListItem.h"
#include "gui/drives/DrivesFrame.h"
#include "gui/shell/MainForm.h"
#include "gui/shell/ScreenshotTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>

#include <cstdio>

namespace korvane {

namespace {

void WaitFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

} // namespace

int RunDrivesScreenshots(int& argc, char** argv, std::string_view folder) {
    const TScreenshotTree tree;
    if (!tree.IsValid()) {
        std::fputs("korvane: cannot make the tree to show\n", stderr);
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", tree.OffscreenPlatform());
    // The page remembers the folders it is given; they go to a settings file of the tree's.
    const auto home = QByteArray::fromStdString((tree.Root() / "settings").string());
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "APPDATA", "LOCALAPPDATA"}) {
        qputenv(name, home);
    }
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
    if (page == nullptr) {
        std::fputs("korvane: the drives page did not open\n", stderr);
        return 1;
    }
    const auto done = tree.Root() / "Home";
    const auto scanning = tree.Root() / "Projects";
    const auto waiting = tree.Root() / "Archive";
    page->SetFolderChooser([&](const QString&, QStringList& folders) {
        for (const auto& path : {done, scanning, waiting}) {
            folders << TextFromPath(path);
        }
        return true;
    });
    // The tree's files are sparse: their lengths show what a scan counts.
    page->SizeOnDiskBox()->setChecked(false);
    page->ScanFolderButton()->click();
    const auto itemOf = [page](const std::filesystem::path& path) -> TDriveListItem* {
        for (int row = 0; row < page->ItemCount(); ++row) {
            if (page->Item(row)->Path() == path) {
                return page->Item(row);
            }
        }
        return nullptr;
    };
    if (itemOf(done) == nullptr || itemOf(scanning) == nullptr) {
        std::fputs("korvane: the drives page lists no added folder\n", stderr);
        return 1;
    }
    // As the user starts one: the entry's Scan, or once it has a result, its menu's Rescan. The
    // page stays (a rescan asked for from the results page returns there when it ends).
    const auto scan = [page](TDriveListItem* item) {
        if (!item->Entry().Result()) {
            item->ScanButton()->click();
            return;
        }
        item->PopupButton()->click();
        page->RescanAction()->trigger();
        page->DrivePopupMenu()->hide();
    };
    scan(itemOf(done));
    while (itemOf(done)->Entry().Status() != TScanItemStatus::isScanDone) {
        WaitFor(50);
    }
    int failed = 0;
    for (const char* code : {"en", "de"}) {
        // As the user switches: the flag retranslates and lays out the shown page.
        mainWindow.LanguageBar()->findChild<QPushButton*>(QLatin1String(code))->click();
        WaitFor(100);
        scan(itemOf(scanning));
        // The tree is small: the picture is taken as soon as the page has shown running counters.
        const auto* item = itemOf(scanning);
        while (item->Entry().Status() == TScanItemStatus::isScanInProgress &&
               item->Session().Progress().Files == 0) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        WaitFor(30);
        const auto file =
            QDir(target).filePath(QStringLiteral("drives-scans-%1.png").arg(QLatin1String(code)));
        if (!mainWindow.grab().save(file)) {
            std::fprintf(stderr, "korvane: cannot write %s\n", file.toLocal8Bit().constData());
            ++failed;
        }
        while (itemOf(scanning)->Entry().Status() != TScanItemStatus::isScanDone) {
            WaitFor(50);
        }
    }
    return failed == 0 ? 0 : 1;
}

} // namespace korvane
