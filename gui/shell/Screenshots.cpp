/*
 * Drives a whole screenshot run. It makes the sparse tree, starts Qt on an offscreen screen
 * described by that tree, and for each supported language switches the language and renders every
 * page and dialog, saving each one as <name>-<code>.png. TShot carries the target folder, the
 * current language code and the running counts of written and failed pictures through every render
 * helper. The platform variable must be set before the application is constructed.
 */
#include "gui/shell/Screenshots.h"

#include "app/AppMessages.h"
#include "app/LanguagesFolder.h"
#include "common/LanguageController.h"
#include "gui/about/About.h"
#include "gui/base/AppDialog.h"
#include "gui/base/AppStyle.h"
#include "gui/base/TranslationSupport.h"
#include "gui/duplicates/DuplicatesWindow.h"
#include "gui/filetypes/FileTypesWindow.h"
#include "gui/results/DeleteDialog.h"
#include "gui/results/ResultsFrame.h"
#include "gui/shell/MainForm.h"
#include "gui/shell/ScreenshotTree.h"
#include "gui/update/UpdateWindow.h"
#include "platform/ItemIdentity.h"
#include "scan/FileSizeLimit.h"
#include "scan/Scanner.h"
#include "update/UpdateSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QThread>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace korvane {

namespace {

// The update window's pictures show states set directly; its own check asks this and never hears
// back, so nothing reaches the network.
class TSilentHttp : public IUpdateHttp {
public:
    // Drops the request and its callback, so the window's own check never finishes.
    void Fetch(const std::string&, std::function<void(const TEnd&, std::string)>) override {}
    void Download(const std::string&, TDownloadHandlers) override {}
    void Cancel() override {}
};

// State shared by every render step of a run: Code changes with each language, while both counts
// add up over all languages.
struct TShot {
    QString Folder;
    QString Code;
    int Written = 0;
    int Failed = 0;

    void Save(QWidget& widget, const char* name) {
        // Lets pending layout and paint events run so the grab shows the widget's current state.
        QApplication::processEvents();
        // For example, name welcome with code en gives welcome-en.png in Folder.
        const auto file = QDir(Folder).filePath(QStringLiteral("%1-%2.png").arg(name, Code));
        // A failed save is counted and reported, but it does not stop the run.
        if (widget.grab().save(file)) {
            ++Written;
        } else {
            ++Failed;
            std::fprintf(stderr, "korvane: cannot write %s\n", file.toLocal8Bit().constData());
        }
    }
};

// Deletes items in the delete dialog and saves it asking first and done after.
void RenderDeletion(TShot& shot, QWidget& owner, std::vector<TCollectedItem> items,
                    const char* asking, const char* done) {
    TfmDeleteDialog dialog(std::move(items), 1536LL * 1024 * 1024, &owner);
    dialog.show();
    if (asking != nullptr) {
        shot.Save(dialog, asking);
    }
    // The controls are found by object name, so renaming them in the dialog breaks this run.
    dialog.findChild<QCheckBox*>(QStringLiteral("chkConfirm"))->setChecked(true);
    dialog.findChild<QPushButton*>(QStringLiteral("btnDelete"))->click();
    // The deletion finishes outside this call, so events are pumped in 10 ms slices until the
    // dialog reports dmCompleted. There is no time limit.
    while (dialog.FormMode() != TfmDeleteDialog::dmCompleted) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    shot.Save(dialog, done);
    dialog.findChild<QPushButton*>(QStringLiteral("btnRescan"))->click();
}

// The delete dialog asking, done with a folder of many files, and done with an item it refused
// because the path names another file than the one shown.
void RenderDeleteDialog(TShot& shot, QWidget& owner, const std::filesystem::path& tree) {
    // Each language gets its own folder, so each deletes a fresh copy.
    const auto folder = tree / ("Delete-" + shot.Code.toStdString());
    std::filesystem::create_directories(folder);
    // 1500 empty files give the done picture a folder of many entries.
    for (int i = 0; i < 1500; ++i) {
        std::ofstream(folder / std::to_string(i), std::ios::binary).close();
    }
    // The identity is read from the folder as it stands now, so it matches the item shown.
    RenderDeletion(shot, owner, {{folder.native(), 1500, true, platform::ReadItemIdentity(folder)}},
                   "delete-confirm", "delete-done");
    const auto kept = tree / "Home/notes.txt";
    // No asking picture is saved for this item; only its done state is shown.
    RenderDeletion(shot, owner, {{kept.native(), 80, false, platform::TItemIdentity{0, 0}}},
                   nullptr, "delete-failed");
}

// The results page at its smallest on a folder of twelve ranked folders: how the scan counted, the
// remainder chosen in the list, the last folder reached, and the page of a scan counted otherwise
// than the drives page counts now.
void RenderRankedLevel(TShot& shot, const TScreenshotTree& tree) {
    // The page stands alone here, outside the main window, and is sized to its minimum.
    TfrResultsFrame page;
    const auto [width, height] = page.GetMinSize();
    page.resize(width, height);
    page.SetScanInfo(TScreenshotTree::FinishedScan(tree.Root() / "Ranked"));
    page.show();
    shot.Save(page, "results-measure");
    // Clicks the last slice, which the comment above calls the remainder, since twelve folders are
    // more than the pie has slices for.
    page.SpaceChartClickSeries(page.SpaceChart()->SliceCount() - 1);
    shot.Save(page, "results-ranked-remainder");
    auto* list = page.FolderList();
    list->clearSelection();
    // Every row is checked, and the one named folder-12 is selected and scrolled into view.
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == QStringLiteral("folder-12")) {
            list->setCurrentRow(row);
            list->scrollToItem(list->item(row));
        }
    }
    shot.Save(page, "results-ranked-12th");

    // A second scan of the same folder with a size limit and a measure of its own. The true paired
    // with it marks the result as counted otherwise than the drives page counts now.
    auto counted = std::make_shared<TScanner>();
    // By length: the tree's files are sparse and take next to nothing on the disk.
    counted->Scan(tree.Root() / "Ranked", FileSizeLimitOfStep(3), platform::TSizeMeasure::Length);
    counted->Wait();
    page.SetScanInfo(
        {FinishedScanResult(kNoScanEntry, tree.Root() / "Ranked", std::move(counted), nullptr),
         true});
    shot.Save(page, "results-measure-out-of-date");
}

// Lets a window's worker finish while its timer hands the result over.
void WaitWhile(const std::function<bool()>& busy) {
    // Sleeps 10 ms between event pumps so the window's timer can hand over the result. There is no
    // time limit.
    while (busy()) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// The file types and the duplicate search of the tree's home folder, the oldest copies kept.
void RenderFindings(TShot& shot, QWidget& owner, const TScreenshotTree& tree) {
    const auto home = (tree.Root() / "Home").native();
    // Files picked in these windows go nowhere.
    const auto nowhere = [](const TNativeString&, std::int64_t) {};
    TfmFileTypes types(home, {}, nowhere, &owner);
    types.show();
    types.Start();
    WaitWhile([&types] { return types.Counting(); });
    shot.Save(types, "file-types");
    // The bin reports every path as not collected.
    TfmDuplicates duplicates(home, {nowhere, [](const TNativeString&) { return false; }}, &owner);
    duplicates.show();
    duplicates.Start();
    WaitWhile([&duplicates] { return duplicates.Searching(); });
    // Keep-oldest is applied before the save, so its selection shows in the picture.
    duplicates.KeepOldestButton()->click();
    shot.Save(duplicates, "duplicates");
}

// Renders one language: the main window at each step, then the delete dialog, the ranked level,
// the findings, the about box, three message dialogs and the update window's states. Each dialog
// is hidden after its picture so the next one stands alone.
void RenderLanguage(TShot& shot, const TScreenshotTree& tree) {
    TfmMain mainWindow;
    mainWindow.show();
    shot.Save(mainWindow, "welcome");
    for (const auto& [step, name] : {std::pair{TCurrentStep::csDrives, "drives"},
                                     std::pair{TCurrentStep::csResults, "results"},
                                     std::pair{TCurrentStep::csDefaultFolders, "default-folders"},
                                     std::pair{TCurrentStep::csStorageSense, "storage-sense"},
                                     std::pair{TCurrentStep::csSuperFetch, "superfetch"}}) {
        mainWindow.SetCurrentStep(step);
        // The results step is fed a finished scan of Home through the message manager.
        if (step == TCurrentStep::csResults) {
            DefaultMessageManager().Send<TShowResultsMessage>(
                nullptr, TScreenshotTree::FinishedScan(tree.Root() / "Home"));
        }
        shot.Save(mainWindow, name);
    }
    RenderDeleteDialog(shot, mainWindow, tree.Root());
    RenderRankedLevel(shot, tree);
    RenderFindings(shot, mainWindow, tree);

    TfmAbout about(&mainWindow);
    about.UpdateInfo();
    about.show();
    shot.Save(about, "about");
    // A second about picture is taken after the copy-to-clipboard handler has run.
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

    // With TSilentHttp nothing ever answers, so each state shown below is set directly and stays
    // until the next call.
    TfmUpdate update({}, std::make_shared<TSilentHttp>(), {}, &mainWindow);
    update.show();
    shot.Save(update, "update-checking");
    update.ShowOffer("1.9.0.13");
    shot.Save(update, "update-offer");
    update.ShowDownloading(45);
    shot.Save(update, "update-downloading");
    update.ShowInstalling();
    shot.Save(update, "update-installing");
    update.ShowError("Error downloading update:", Tr(kDigestMismatchText));
    shot.Save(update, "update-error");
    // Passes through the checking state before showing the nothing-new one.
    update.ShowChecking();
    update.ShowNothingNew();
    shot.Save(update, "update-nothing-new");
    update.hide();
}

} // namespace

// Returns 1 when the tree or the target folder cannot be made or any picture fails, and 0
// otherwise.
int RunScreenshots(int& argc, char** argv, std::string_view folder) {
    // Made before the application so the platform setting can name a file inside it. It is
    // declared first, so it is destroyed last, after the application.
    const TScreenshotTree tree;
    if (!tree.IsValid()) {
        std::fputs("korvane: cannot make the tree to show\n", stderr);
        return 1;
    }
    // Must be set before QApplication is constructed, because the application reads it then.
    qputenv("QT_QPA_PLATFORM", tree.OffscreenPlatform());
    QApplication application(argc, argv);
    ApplyAppStyle(application);
    const QString target = QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size()));
    if (!QDir().mkpath(target)) {
        std::fprintf(stderr, "korvane: cannot create %s\n", target.toLocal8Bit().constData());
        return 1;
    }
    auto& languages = LanguageController();
    languages.SetLanguagesPath(ProgramLanguagesFolder());
    // Code starts empty and is set for each language before that language renders.
    TShot shot{target, {}};
    const auto supported = languages.SupportedLanguages();
    // Every supported language is rendered over the same tree, so the counts cover all of them.
    for (const auto& [code, name] : supported) {
        languages.SetCurrentLanguage(code);
        shot.Code = QString::fromStdString(code);
        RenderLanguage(shot, tree);
    }
    std::printf("%d pictures written to %s\n", shot.Written, target.toLocal8Bit().constData());
    // Any failed picture makes the whole run return 1, even when others were written.
    return shot.Failed == 0 ? 0 : 1;
}

} // namespace korvane
