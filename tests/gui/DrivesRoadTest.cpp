#include "app/AppMessages.h"
#include "gui/base/PathText.h"
#include "gui/drives/DriveListItem.h"
#include "gui/drives/DrivesFrame.h"
#include "gui/results/ResultsFrame.h"
#include "gui/shell/MainForm.h"
#include "gui/shell/PageFactory.h"
#include "platform/PathForms.h"
#include "scan/Scanner.h"
#include "support/QtTestMain.h"
#include "support/ScratchFolder.h"

#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <utility>

namespace korvane {

// The road of one scan through the real main window: a folder is added and scanned on the drives
// page, "View" opens the results page on it, and a rescan from there comes back to the drives
// page, scans the same entry again with a new scanner and, once done, shows the results again at
// the level the user was on.
class DrivesRoadTest : public QObject {
    Q_OBJECT
private slots:
    void scanViewAndRescan();
};

void DrivesRoadTest::scanViewAndRescan() {
    testing::ScratchFolder scratch;
    scratch.MakeFile("docs/report.pdf", 200000);
    scratch.MakeFile("docs/old/draft.pdf", 100000);
    const auto folder = QString::fromStdString(scratch.Path().string());
    TfmMain window(nullptr, [folder](TCurrentStep step, QWidget* owner) -> QWidget* {
        if (step != TCurrentStep::csDrives) {
            return CreateStepPage(step, owner);
        }
        auto* page = new TfrDrivesFrame(TfrDrivesFrame::TOptions{{}, false}, owner);
        page->SetFolderChooser([folder](const QString&, QStringList& folders) {
            folders = {folder};
            return true;
        });
        return page;
    });
    window.show();
    window.SetCurrentStep(TCurrentStep::csDrives);
    auto* drives = qobject_cast<TfrDrivesFrame*>(window.GetStepFrame());
    QVERIFY(drives != nullptr);
    drives->ScanFolderButton()->click();
    auto* item = drives->Item(0);
    item->ScanButton()->click();
    QTRY_COMPARE(item->Entry().Status(), TScanItemStatus::isScanDone);
    QCOMPARE(window.CurrentStep(), TCurrentStep::csDrives);

    item->ScanButton()->click();
    QCOMPARE(window.CurrentStep(), TCurrentStep::csResults);
    auto* results = qobject_cast<TfrResultsFrame*>(window.GetStepFrame());
    QVERIFY(results != nullptr);
    const auto shown = results->ScanInfo().Result;
    QCOMPARE(shown, item->Entry().Result());
    QCOMPARE(shown->Entry(), item->Entry().Id());

    // The rescan ends on the results page at the level the user was on, or the nearest one
    // left when that one has gone.
    const auto old = scratch.Path() / "docs" / "old";
    for (const auto& [removed, expected] :
         {std::pair{false, old}, std::pair{true, scratch.Path() / "docs"}}) {
        results->OpenPath(old.native());
        if (removed) {
            std::filesystem::remove_all(old);
        }
        const auto before = results->ScanInfo().Result;
        DefaultMessageManager().Send<TRescanMessage>(nullptr, before->Entry());
        QCOMPARE(window.CurrentStep(), TCurrentStep::csDrives);
        QCOMPARE(item->Entry().Status(), TScanItemStatus::isScanInProgress);
        QTRY_COMPARE(window.CurrentStep(), TCurrentStep::csResults);
        QVERIFY(results->ScanInfo().Result != before);
        QCOMPARE(results->ScanInfo().Result, item->Entry().Result());
        QCOMPARE(
            TextFromPath(platform::path_forms::NativeFolderKey(results->Model().CurrentPath())),
            TextFromPath(expected));
    }
}

} // namespace korvane

KORVANE_QTEST_MAIN(korvane::DrivesRoadTest)
#include "DrivesRoadTest.moc"
