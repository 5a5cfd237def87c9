/*
 * Opens the duplicate search and the file-type count for the folder the results page currently
 * shows, each modal over the main window, and feeds each file the user picks back into the page's
 * collected items. ConnectResultsWindows ties the page's two request signals to these openers.
 * Each opener builds its window on the stack, so the window lives only for its faded modal run.
 */
#include "gui/shell/ResultsWindows.h"

#include "gui/base/ModalWindows.h"
#include "gui/duplicates/DuplicatesWindow.h"
#include "gui/filetypes/FileTypesWindow.h"
#include "gui/results/ResultsFrame.h"
#include "platform/PathForms.h"

#include <utility>

namespace korvane {

namespace {

// Items collected from these windows always carry false in their third field.
void CollectFile(TfrResultsFrame* page, const TNativeString& path, std::int64_t size) {
    page->CollectItem({path, size, false});
}

// The bin's second function lets the window ask the page's model whether a path is already
// collected.
void ShowDuplicates(TfrResultsFrame* page) {
    TDuplicatesBin bin{
        [page](const TNativeString& path, std::int64_t size) { CollectFile(page, path, size); },
        [page](const TNativeString& path) { return page->Model().IsCollected(path); }};
    TfmDuplicates window(page->Model().CurrentPath(), std::move(bin), MainWindowOf(page));
    // Start runs inside ExecFaded's callback, and window can be captured by reference because it
    // outlives the modal run.
    ExecFaded(window, [&window] { window.Start(); });
}

void ShowFileTypes(TfrResultsFrame* page) {
    const auto& source = page->Model().Source();
    TfmFileTypes window(
        page->Model().CurrentPath(), {source.FileSizeLimit, source.Measure},
        [page](const TNativeString& path, std::int64_t size) { CollectFile(page, path, size); },
        MainWindowOf(page));
    // The scan's own table where it kept one for the level; otherwise the window counts.
    if (source.Scan) {
        // The table is looked up by the native folder key of the current path. An empty result
        // leaves the window to do its own count.
        if (auto types = source.Scan->FileTypes(
                platform::path_forms::NativeFolderKey(page->Model().CurrentPath()))) {
            window.UseScanTable(std::move(*types));
        }
    }
    ExecFaded(window, [&window] { window.Start(); });
}

} // namespace

// Both lambdas use page as the connection context, so Qt drops the connections when the page is
// destroyed.
void ConnectResultsWindows(TfrResultsFrame* page) {
    QObject::connect(page, &TfrResultsFrame::FindDuplicatesRequested, page,
                     [page] { ShowDuplicates(page); });
    QObject::connect(page, &TfrResultsFrame::FileTypesRequested, page,
                     [page] { ShowFileTypes(page); });
}

} // namespace korvane
