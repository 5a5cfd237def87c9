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

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <utility>

namespace korvane {

// The road of one scan through the real main window: a folder is added and scanned on the drives
// page, "View" opens the results page on it, and a rescan from there comes back to the drives
// page, scans the same entry again with a new scanner and, once done, shows the results again at
// the level the user was on. The folder's name is in three scripts, so that on Windows it must
// travel as UTF-16 from the chooser to the walk and back to the pages.
class DrivesRoadTest : public QObject {
    Q_OBJECT
private slots:
    void scanViewAndRescan();
};

void DrivesRoadTest::scanViewAndRescan() {
    testing::ScratchFolder scratch;
    const std::filesystem::path name(u8"Fotos \u00C6r\u00F8 \u5199\u771F");
    const auto root = scratch.Path() / name;
    scratch.MakeFile(name / "docs/report.pdf", 200000);
    scratch.MakeFile(name / "docs/old/draft.pdf", 100000);
    const auto folder = TextFromPath(root);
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
    QCOMPARE(item->Caption()->text(), QString::fromUtf16(u"Fotos \u00C6r\u00F8 \u5199\u771F"));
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
    QCOMPARE(TextFromPath(platform::path_forms::NativeFolderKey(results->Model().CurrentPath())),
             TextFromPath(platform::path_forms::NativeFolderKey(root.native())));

    // The rescan ends on the results page at the level the user was on, or the nearest one
    // left when that one has gone.
    const auto old = root / "docs" / "old";
    for (const auto& [removed, expected] :
         {std::pair{false, old}, std::pair{true, root / "docs"}}) {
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
            TextFromPath(platform::path_forms::NativeFolderKey(expected.native())));
    }
}

} // namespace korvane

KORVANE_QTEST_MAIN(korvane::DrivesRoadTest)
#include "DrivesRoadTest.moc"
