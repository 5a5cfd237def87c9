/*
 * Checks the file-types window on a small tree of known sizes: its type table, its list of one
 * type's files with the bin callback, and its use of a table kept by a finished scan. MakeTree
 * makes the tree and TypeRows reads the table back as type to file count and share. Each test
 * builds the window with the folder, a size limit with its measure and a bin callback, then starts
 * it and waits while Counting is true.
 */
#include "gui/filetypes/FileTypesWindow.h"

#include "platform/PathForms.h"
#include "scan/ResultsModel.h"
#include "scan/Scanner.h"
#include "support/QtTestMain.h"
#include "support/ScratchFolder.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>
#include <map>
#include <utility>

namespace korvane {

namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

fs::path MakeTree(ScratchFolder& scratch) {
    // Sizes: .jpg is 3000 + 100 + 5000 = 8100, .txt 2000 and no extension 50, 10150 in all, so
    // .jpg takes 8100 / 10150 = 79.8 %.
    scratch.MakeFile("tree/photo.jpg", 3000);
    scratch.MakeFile("tree/a/small.jpg", 100);
    scratch.MakeFile("tree/a/b/big.jpg", 5000);
    scratch.MakeFile("tree/a/notes.txt", 2000);
    scratch.MakeFile("tree/README", 50);
#ifndef _WIN32
    // Not followed, so not counted.
    fs::create_symlink("photo.jpg", scratch.Path() / "tree/link.jpg");
#endif
    // Canonical, so paths built from it match the ones the window reports.
    return fs::canonical(scratch.Path() / "tree");
}

// Each row of the window's type table: its type, its files and its share as the table shows
// them.
std::map<QString, std::pair<QString, QString>> TypeRows(const TfmFileTypes& window) {
    std::map<QString, std::pair<QString, QString>> rows;
    const auto* table = window.TypeTree();
    for (int row = 0; row < table->topLevelItemCount(); ++row) {
        const auto* item = table->topLevelItem(row);
        // Column 2 holds the file count and column 3 the share; other columns are not compared.
        rows[item->text(0)] = {item->text(2), item->text(3)};
    }
    return rows;
}

} // namespace

class FileTypesWindowTest : public QObject {
    Q_OBJECT
private slots:
    void tableCountsTheTypesAsTheScanDid_data() {
        QTest::addColumn<qlonglong>("limit");
        QTest::addColumn<qlonglong>("bytes");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("shares");
        // With limit 100, small.jpg (100) and README (50) drop out: 10000 bytes, .jpg 8000 = 80.0
        // %, .txt 2000 = 20.0 %, and the no-extension row goes.
        QTest::newRow("every file")
            << 0LL << 10150LL << QStringList{".jpg", ".txt", "No extension"}
            << QStringList{"3", "1", "1"} << QStringList{"79.8 %", "19.7 %", "0.5 %"};
        // Files at or below the limit do not count, as in the scan.
        QTest::newRow("above 100 bytes")
            << 100LL << 10000LL << QStringList{".jpg", ".txt"} << QStringList{"2", "1"}
            << QStringList{"80.0 %", "20.0 %"};
    }

    void tableCountsTheTypesAsTheScanDid() {
        QFETCH(qlonglong, limit);
        QFETCH(qlonglong, bytes);
        QFETCH(QStringList, types);
        QFETCH(QStringList, files);
        QFETCH(QStringList, shares);
        ScratchFolder scratch;
        const auto root = MakeTree(scratch);
        // The bin callback does nothing, since this test adds no file.
        TfmFileTypes window(root.native(), {limit, platform::TSizeMeasure::Length},
                            [](const TNativeString&, std::int64_t) {});
        window.show();
        window.Start();
        QTRY_VERIFY(!window.Counting());
        QVERIFY(window.Totals().has_value());
        QCOMPARE(window.Totals()->Bytes, bytes);
        std::map<QString, std::pair<QString, QString>> expected;
        for (qsizetype row = 0; row < types.size(); ++row) {
            expected[types[row]] = {files[row], shares[row]};
        }
        // Rows are compared as a map, so their order is checked only by the next comparison.
        QCOMPARE(TypeRows(window), expected);
        // Biggest first.
        QCOMPARE(window.TypeTree()->topLevelItem(0)->text(0), types.front());
    }

    void aTypesBiggestFilesGoToTheBin() {
        ScratchFolder scratch;
        const auto root = MakeTree(scratch);
        std::map<TNativeString, std::int64_t> bin;
        TfmFileTypes window(
            root.native(), {0, platform::TSizeMeasure::Length},
            [&](const TNativeString& path, std::int64_t size) { bin[path] = size; });
        window.show();
        window.Start();
        QTRY_VERIFY(!window.Counting());
        // The biggest type is chosen at once and its files listed, the biggest first.
        auto* files = window.FileTree();
        // Three .jpg files, sorted by size: big.jpg 5000, photo.jpg 3000, small.jpg 100.
        QCOMPARE(files->topLevelItemCount(), 3);
        QCOMPARE(files->topLevelItem(0)->text(0), QStringLiteral("big.jpg"));
        QCOMPARE(files->topLevelItem(0)->text(1),
                 QString::fromStdString(TResultsModel::ItemPath((root / "a" / "b").native())));
        QCOMPARE(files->topLevelItem(2)->text(0), QStringLiteral("small.jpg"));
        // No file is selected yet.
        QVERIFY(!window.AddToBinButton()->isEnabled());

        files->topLevelItem(0)->setSelected(true);
        files->topLevelItem(1)->setSelected(true);
        // The callback gets each selected file's full path and size; photo.jpg is the second row.
        window.AddToBinButton()->click();
        QCOMPARE(bin, (std::map<TNativeString, std::int64_t>{
                          {(root / "a" / "b" / "big.jpg").native(), 5000},
                          {(root / "photo.jpg").native(), 3000}}));
        // An added file's row is disabled.
        QVERIFY(!(files->topLevelItem(0)->flags() & Qt::ItemIsEnabled));

        // Another type lists its own files.
        window.TypeTree()->setCurrentItem(window.TypeTree()->topLevelItem(1));
        QCOMPARE(files->topLevelItemCount(), 1);
        QCOMPARE(files->topLevelItem(0)->text(0), QStringLiteral("notes.txt"));
    }

    // A level the scan kept a table for shows it at once, as the scan counted, without a count
    // of its own: a file made since does not show. Its files are found once a type is chosen.
    void aFinishedScansLevelShowsTheScansTableAtOnce() {
        ScratchFolder scratch;
        const auto root = MakeTree(scratch);
        TScanner scanner;
        // Limit 0 and length, as in the window's options below, so the scan counts what the window
        // would.
        scanner.Scan(root, 0, platform::TSizeMeasure::Length);
        scanner.Wait();
        QVERIFY(scanner.ScanDone());
        // The scan's table is looked up by the folder's key form.
        auto scanned = scanner.FileTypes(platform::path_forms::NativeFolderKey(root.native()));
        QVERIFY(scanned.has_value());
        // Made after the scan, so it is in the folder but not in the table: the totals stay 10150
        // rather than 19150.
        scratch.MakeFile("tree/a/late.png", 9000);

        TfmFileTypes window(root.native(), {0, platform::TSizeMeasure::Length},
                            [](const TNativeString&, std::int64_t) {});
        window.UseScanTable(std::move(*scanned));
        window.show();
        window.Start();
        // With a scan table Start counts nothing, so Counting is already false without waiting.
        QVERIFY(!window.Counting());
        QVERIFY(window.Totals().has_value());
        QCOMPARE(window.Totals()->Bytes, 10150);
        QCOMPARE(TypeRows(window), (std::map<QString, std::pair<QString, QString>>{
                                       {".jpg", {"3", "79.8 %"}},
                                       {".txt", {"1", "19.7 %"}},
                                       {"No extension", {"1", "0.5 %"}}}));
        QCOMPARE(window.TypeTree()->topLevelItem(0)->text(0), QStringLiteral(".jpg"));
        // No type is chosen, so no files are listed.
        QVERIFY(window.TypeTree()->selectedItems().isEmpty());
        QCOMPARE(window.FileTree()->topLevelItemCount(), 0);
        QVERIFY(!window.FilesFound());

        window.TypeTree()->setCurrentItem(window.TypeTree()->topLevelItem(0));
        // Choosing a type starts a search for its files.
        QVERIFY(window.Counting());
        QTRY_VERIFY(!window.Counting());
        QVERIFY(window.FilesFound());
        auto* files = window.FileTree();
        QCOMPARE(files->topLevelItemCount(), 3);
        QCOMPARE(files->topLevelItem(0)->text(0), QStringLiteral("big.jpg"));
        // The table stays the scan's.
        QCOMPARE(TypeRows(window).count(QStringLiteral(".png")), 0U);
        window.TypeTree()->setCurrentItem(window.TypeTree()->topLevelItem(1));
        // The files were found once for every type, so switching to .txt lists notes.txt at once,
        // with no new count.
        QVERIFY(!window.Counting());
        QCOMPARE(files->topLevelItemCount(), 1);
        QCOMPARE(files->topLevelItem(0)->text(0), QStringLiteral("notes.txt"));
    }
};

} // namespace korvane

KORVANE_QTEST_MAIN(korvane::FileTypesWindowTest)
#include "FileTypesWindowTest.moc"
