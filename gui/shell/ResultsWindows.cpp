#include "gui/shell/ResultsWindows.h"

#include "gui/base/ModalWindows.h"
#include "gui/duplicates/DuplicatesWindow.h"
#include "gui/filetypes/FileTypesWindow.h"
#include "gui/results/ResultsFrame.h"

namespace korvane {

namespace {

void CollectFile(TfrResultsFrame* page, const TNativeString& path, std::int64_t size) {
    page->CollectItem({path, size, false});
}

void ShowDuplicates(TfrResultsFrame* page) {
    TDuplicatesBin bin{
        [page](const TNativeString& path, std::int64_t size) { CollectFile(page, path, size); },
        [page](const TNativeString& path) { return page->Model().IsCollected(path); }};
    TfmDuplicates window(page->Model().CurrentPath(), std::move(bin), MainWindowOf(page));
    ExecFaded(window, [&window] { window.Start(); });
}

void ShowFileTypes(TfrResultsFrame* page) {
    const auto& source = page->Model().Source();
    TfmFileTypes window(
        page->Model().CurrentPath(), {source.FileSizeLimit, source.Measure},
        [page](const TNativeString& path, std::int64_t size) { CollectFile(page, path, size); },
        MainWindowOf(page));
    ExecFaded(window, [&window] { window.Start(); });
}

} // namespace

void ConnectResultsWindows(TfrResultsFrame* page) {
    QObject::connect(page, &TfrResultsFrame::FindDuplicatesRequested, page,
                     [page] { ShowDuplicates(page); });
    QObject::connect(page, &TfrResultsFrame::FileTypesRequested, page,
                     [page] { ShowFileTypes(page); });
}

} // namespace korvane
