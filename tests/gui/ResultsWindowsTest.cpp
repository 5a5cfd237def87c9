#include "gui/shell/ResultsWindows.h"

#include "gui/duplicates/DuplicatesWindow.h"
#include "gui/filetypes/FileTypesWindow.h"
#include "gui/results/ResultsFrame.h"
#include "gui/shell/PageFactory.h"
#include "scan/SavedScan.h"
#include "scan/ScanResult.h"
#include "scan/Scanner.h"
#include "support/QtTestMain.h"
#include "support/ScratchFolder.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace korvane {

namespace {

namespace fs = std::filesystem;

// A finished scan of a folder with two copies of one file, the second the newer.
struct TScannedCopies {
    testing::ScratchFolder Scratch;
    fs::path Root;
    TResultToShow Item;

    TScannedCopies() {
        Root = fs::canonical(Scratch.Path()) / "root";
        for (const auto* name : {"old/copy.txt", "new/copy.txt"}) {
            fs::create_directories((Root / name).parent_path());
            std::ofstream(Root / name, std::ios::binary) << "the same text";
        }
        fs::last_write_time(Root / "old/copy.txt",
                            fs::last_write_time(Root / "new/copy.txt") - std::chrono::hours(1));
        auto scanner = std::make_shared<TScanner>();
        scanner->Scan(Root, 0);
        scanner->Wait();
        Item = {FinishedScanResult(1, Root, scanner, nullptr)};
    }
};

// Runs work on the modal window of type T once it is up, then closes it; what the page's click
// opened and left behind is then there to check.
template <typename T>
void WhenShown(const std::function<void(T&)>& work) {
    QTimer::singleShot(0, [work] {
        T* window = nullptr;
        QTRY_VERIFY((window = qobject_cast<T*>(QApplication::activeModalWidget())) != nullptr);
        work(*window);
        // Through QDialog, as the close mark and Escape do.
        static_cast<QDialog*>(window)->reject();
    });
}

} // namespace

class ResultsWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void duplicatesMarkedInTheWindowLandInThePagesBin() {
        TScannedCopies tree;
        std::unique_ptr<QWidget> page(CreateStepPage(TCurrentStep::csResults, nullptr));
        auto& frame = dynamic_cast<TfrResultsFrame&>(*page);
        frame.SetScanInfo(tree.Item);
        frame.show();
        QVERIFY(frame.FindDuplicatesButton()->isEnabled());

        WhenShown<TfmDuplicates>([](TfmDuplicates& window) {
            QTRY_VERIFY(!window.Searching());
            QCOMPARE(window.GroupTree()->topLevelItemCount(), 1);
            window.KeepNewestButton()->click();
            window.AddToBinButton()->click();
        });
        frame.FindDuplicatesButton()->click();

        QCOMPARE(frame.Model().Bin().size(), std::size_t{1});
        QCOMPARE(frame.Model().Bin().front().Path, (tree.Root / "old" / "copy.txt").native());
        QVERIFY(frame.Model().Bin().front().Identity.has_value());
    }

    void aFileTypesBiggestFileLandsInThePagesBin() {
        TScannedCopies tree;
        std::unique_ptr<QWidget> page(CreateStepPage(TCurrentStep::csResults, nullptr));
        auto& frame = dynamic_cast<TfrResultsFrame&>(*page);
        frame.SetScanInfo(tree.Item);
        frame.show();

        WhenShown<TfmFileTypes>([](TfmFileTypes& window) {
            // The scan's own table of the level, shown without a count; a type's files are found
            // once it is chosen.
            QVERIFY(!window.Counting());
            QVERIFY(window.Totals().has_value());
            QVERIFY(!window.FilesFound());
            window.TypeTree()->setCurrentItem(window.TypeTree()->topLevelItem(0));
            QTRY_VERIFY(!window.Counting());
            QCOMPARE(window.FileTree()->topLevelItemCount(), 2);
            window.FileTree()->topLevelItem(0)->setSelected(true);
            window.AddToBinButton()->click();
        });
        frame.FileTypesButton()->click();

        QCOMPARE(frame.Model().Bin().size(), std::size_t{1});
        // Equal sizes list by path.
        QCOMPARE(frame.Model().Bin().front().Path, (tree.Root / "new" / "copy.txt").native());
    }

    // Both read the folder as it is now, which a saved scan's is not.
    void aSavedScanOffersNeither() {
        const auto source = qEnvironmentVariable("KORVANE_SOURCE_DIR").toStdString();
        TfrResultsFrame frame;
        frame.SetScanInfo({SavedScanResult(
            TSavedScan::Load(fs::path(source) / "tests/data/savedscans/ncdu-style.json", 0))});
        QVERIFY(!frame.FindDuplicatesButton()->isEnabled());
        QVERIFY(!frame.FileTypesButton()->isEnabled());
    }
};

} // namespace korvane

KORVANE_QTEST_MAIN(korvane::ResultsWindowsTest)
#include "ResultsWindowsTest.moc"
