/*
 * Drives the results page over real scans of small trees made in scratch folders: the folder list
 * and pie chart of a level, the breadcrumb bar, the bin that collects items, the delete dialog,
 * keys, mouse, tips and layout. Helpers make a tree, wait for a finished TScanner and wrap it as a
 * TResultToShow, which SetScanInfo hands to the page. A drop on the bin is simulated by sending
 * drag-enter and drop events between the source list's ItemDragStarting and ItemDragEnded signals,
 * since the bin takes only drops from its own page's drag. ExpectedNames rebuilds the row order a
 * level's list should show. NewEntry gives each tree a fresh entry id, which the bin-lifetime case
 * depends on.
 */
#include "gui/results/ResultsFrame.h"

#include "app/AppMessages.h"
#include "base/FormatSize.h"
#include "common/LanguageController.h"
#include "common/NumberFormat.h"
#include "gui/base/AppStyle.h"
#include "gui/base/PathText.h"
#include "gui/results/DeleteDialog.h"
#include "gui/results/FolderListBox.h"
#include "gui/results/PieLabelLayout.h"
#include "platform/PathForms.h"
#include "scan/Scanner.h"
#include "support/QtTestMain.h"
#include "support/ScratchFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace korvane {

namespace {

namespace fs = std::filesystem;

// The parents are made first. The empty file is then set to its length with resize_file, which
// fills with zeros, so a file is exactly size bytes without writing any data.
void MakeFile(const fs::path& path, std::uintmax_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).close();
    fs::resize_file(path, size);
}

// Waits for the walk's end, which comes also when it fails: a failed scan fails the test at once
// instead of holding it until ctest's time limit.
std::shared_ptr<TScanner> FinishedScan(const fs::path& root) {
    // A limit of 0 is the same call the main window's test makes, and thePageSaysHowTheScanCounted
    // shows that it reads "files of any size".
    auto scanner = std::make_shared<TScanner>();
    scanner->Scan(root, 0);
    scanner->Wait();
    // Wait has returned, so a walk that is not marked done has failed. qFail marks the running
    // test failed, and the scanner is returned anyway.
    if (!scanner->ScanDone()) {
        QTest::qFail(
            qPrintable("the scan of " + QString::fromStdString(root.string()) + " did not finish"),
            __FILE__, __LINE__);
    }
    return scanner;
}

// A finished scan of root as the drives page hands it over: the result of the entry given.
TResultToShow ScanOf(const fs::path& root, TScanEntryId entry) {
    // A null drive means the page names the level after its root folder, as the "root" labels in
    // these cases show.
    return {FinishedScanResult(entry, root, FinishedScan(root), nullptr)};
}

// Each tree stands for an entry of its own on the drives page.
TScanEntryId NewEntry() {
    // Static, so ids keep rising across every case in the run. The pre-increment means the first
    // id is one past kNoScanEntry.
    static TScanEntryId last = kNoScanEntry;
    return ++last;
}

// A finished scan of a small tree in a scratch folder of the test's own:
// root/A (a1 200, a2 100), root/B 200, root/C 100, root/D 5 and the file root/big.bin 80.
struct TScannedTree {
    // Owns the scratch folder, so the tree's files are removed when the struct goes.
    korvane::testing::ScratchFolder Scratch;
    fs::path Root;
    // Set before the constructor body runs, so the scan below is tagged with this tree's own
    // entry.
    TScanEntryId Entry = NewEntry();
    TResultToShow Item;

    // The level totals 300 + 200 + 100 + 5 + 80 = 685 bytes. The used text and the remainder slice
    // are checked against that figure.
    TScannedTree() {
        Root = Scratch.Path() / "root";
        MakeFile(Root / "A/a1", 200);
        MakeFile(Root / "A/a2", 100);
        MakeFile(Root / "B/b", 200);
        MakeFile(Root / "C/c", 100);
        MakeFile(Root / "D/d", 5);
        MakeFile(Root / "big.bin", 80);
        // The scan runs last, once every file exists. A case that adds files must call ScanOf
        // again, as several do.
        Item = ScanOf(Root, Entry);
    }
};

// Row texts in list order, the remainder row and any "Show all" row included.
QStringList ListNames(TFolderListBox* list) {
    QStringList names;
    for (int row = 0; row < list->count(); ++row) {
        names << list->item(row)->text();
    }
    return names;
}

// First row whose text matches, as the list's own item type. Null when no row has that text.
TFolderListBoxItem* ItemNamed(TFolderListBox* list, const QString& name) {
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == name) {
            return list->ItemAt(row);
        }
    }
    return nullptr;
}

// Clicks the middle of the item's rectangle in viewport coordinates, so the item must be laid out
// in the list.
void ClickItem(TFolderListBox* list, TFolderListBoxItem* item) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Offers an item to a drop target of the bin, with a drag from source's page under way (none
// when source is null); whether the bin took it.
bool OfferToBin(QWidget* target, const TDraggedItem& item, TFolderListBox* source) {
    // Owned here: the events below only point at the data, and it is freed once both have been
    // sent.
    std::unique_ptr<QMimeData> mime(TFolderListBox::MimeFor(item));
    if (source != nullptr) {
        // This is the signal the page's list sends when a drag begins. A null source sends
        // nothing, which leaves the bin shut, as for a drag from another program.
        emit source->ItemDragStarting();
    }
    // The target's middle, in its own coordinates, for both events.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    if (source != nullptr) {
        emit source->ItemDragEnded();
    }
    // The bin took the item only if it accepted both the enter and the drop.
    return enter.isAccepted() && drop.isAccepted();
}

// Drops an item on a drop target of the bin, as a drag from the page's own list does.
void DropOnBin(QWidget* target, const TDraggedItem& item) {
    // The frames in these cases are shown as top-level windows, so the target's window is the page
    // itself.
    auto* page = qobject_cast<TfrResultsFrame*>(target->window());
    QVERIFY(page != nullptr);
    // A QVERIFY in a helper returns only from the helper. The calling case goes on after recording
    // the failure.
    QVERIFY(OfferToBin(target, item, page->FolderList()));
}

void DropOnBin(QWidget* target, const TFolderListBoxItem& item) {
    // Hands over the row's path, size and folder flag, the same three fields a drag from the list
    // carries.
    DropOnBin(target, TDraggedItem{item.FPath, item.FSpaceUsed, item.FIsFolder});
}

QString PathText(const fs::path& path) {
    // Uses the model's own path form, so comparisons with tips and the clipboard do not depend on
    // separators.
    return QString::fromStdString(TResultsModel::ItemPath(path.native()));
}

// The brightest grey drawn in a part of a picture: a text leaves its colour there.
int Brightest(const QImage& picture, const QRect& part) {
    // qGray of each pixel. right() and bottom() are inclusive, so the whole part is scanned; an
    // all-black part gives 0.
    int brightest = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            brightest = std::max(brightest, qGray(picture.pixel(x, y)));
        }
    }
    return brightest;
}

// Opens the item menu of a list's item as a right click does and triggers one of its entries.
void TriggerItemMenu(TfrResultsFrame& frame, TFolderListBox* list, TFolderListBoxItem* item,
                     const QString& entry) {
    // The event position is the item's middle in viewport coordinates, and its global position is
    // mapped from there, as a right click would produce.
    QContextMenuEvent request(QContextMenuEvent::Mouse, list->visualItemRect(item).center(),
                              list->viewport()->mapToGlobal(list->visualItemRect(item).center()));
    QApplication::sendEvent(list->viewport(), &request);
    QVERIFY(frame.ItemMenu()->isVisible());
    for (auto* action : frame.ItemMenu()->actions()) {
        // Only a visible entry with exactly that text counts. Entries the page hides for this kind
        // of item are passed over.
        if (action->text() == entry && action->isVisible()) {
            // The menu is hidden first, as it is after a real choice, and then the action runs.
            frame.ItemMenu()->hide();
            action->trigger();
            return;
        }
    }
    // No visible entry matched. The menu is closed before the failure, so later checks do not find
    // it open.
    frame.ItemMenu()->hide();
    QFAIL(qPrintable(entry + QStringLiteral(" is not in the menu")));
}

// A move without a button held, as the window system sends it.
void MoveMouse(QWidget* widget, QPoint point) {
    // Both the button and the buttons-held arguments are NoButton, which makes this a hover and
    // not a drag.
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Texts of visible entries in menu order, separators left out.
QStringList VisibleEntries(QMenu* menu) {
    QStringList entries;
    for (auto* action : menu->actions()) {
        if (action->isVisible() && !action->isSeparator()) {
            entries << action->text();
        }
    }
    return entries;
}

// A level of its own in a scratch folder: folders dNN of the given sizes (one file each) and files
// fileNN of the given sizes, scanned by length with no size limit.
struct TLevelTree {
    // Owns the scratch folder, so the level is removed with the struct.
    korvane::testing::ScratchFolder Scratch;
    fs::path Root;
    TScanEntryId Entry = NewEntry();
    TResultToShow Item;

    // Folder i becomes dNN holding one file "f" of folders[i] bytes. File i becomes fileNN
    // directly in the level.
    TLevelTree(const std::vector<int>& folders, const std::vector<int>& files) {
        Root = Scratch.Path() / "level";
        fs::create_directories(Root);
        for (std::size_t i = 0; i < folders.size(); ++i) {
            MakeFile(Root / Name("d", i) / "f", static_cast<std::uintmax_t>(folders[i]));
        }
        for (std::size_t i = 0; i < files.size(); ++i) {
            MakeFile(Root / Name("file", i), static_cast<std::uintmax_t>(files[i]));
        }
        Item = ScanOf(Root, Entry);
    }

    // One-based and padded to two digits: index 0 gives "01" and index 11 gives "12". From index
    // 99 on the number has three digits and gets no padding.
    static std::string Name(const char* stem, std::size_t index) {
        const auto number = std::to_string(index + 1);
        return stem + std::string(number.size() < 2 ? "0" : "") + number;
    }
};

// An inclusive run from from to to, counting up or down, each value times unit. Sizes(12, 1, 100)
// gives 1200, 1100, ..., 100 and Sizes(1, 3, 10) gives 10, 20, 30.
std::vector<int> Sizes(int from, int to, int unit) {
    std::vector<int> sizes;
    for (int size = from; from <= to ? size <= to : size >= to; size += from <= to ? 1 : -1) {
        sizes.push_back(size * unit);
    }
    return sizes;
}

// The names a list of the level should hold: folders by size, the remainder row after those with
// a slice, then the files by size.
QStringList ExpectedNames(const std::vector<int>& folders, const std::vector<int>& files,
                          int sliced, int shownFiles) {
    // Sizes are paired with their names first, so that sorting keeps each name with its size.
    std::vector<std::pair<int, QString>> byFolder;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        byFolder.emplace_back(folders[i], QString::fromStdString(TLevelTree::Name("d", i)));
    }
    std::vector<std::pair<int, QString>> byFile;
    for (std::size_t i = 0; i < files.size(); ++i) {
        byFile.emplace_back(files[i], QString::fromStdString(TLevelTree::Name("file", i)));
    }
    const auto larger = [](const auto& a, const auto& b) { return a.first > b.first; };
    // Largest first. stable_sort keeps equal sizes in the order they were made, which is name
    // order.
    std::stable_sort(byFolder.begin(), byFolder.end(), larger);
    std::stable_sort(byFile.begin(), byFile.end(), larger);
    QStringList names;
    for (std::size_t i = 0; i < byFolder.size(); ++i) {
        // The remainder goes just before the folder at index sliced. For "ranked" (sliced 5) that
        // gives d01 to d05, the remainder, then d06 to d12.
        if (static_cast<int>(i) == sliced) {
            names << QStringLiteral("Smaller objects...");
        }
        names << byFolder[i].second;
    }
    // When every folder has a slice, the remainder row still comes after them, provided there are
    // files for it to stand for. theRootLevel shows A, B, C, D, the remainder, then big.bin.
    if (sliced > 0 && (static_cast<std::size_t>(sliced) == byFolder.size()) && !files.empty()) {
        names << QStringLiteral("Smaller objects...");
    }
    // Only the first shownFiles files are listed. The page itself stops at 50 until asked for
    // more.
    for (int i = 0; i < std::min(shownFiles, static_cast<int>(byFile.size())); ++i) {
        names << byFile[static_cast<std::size_t>(i)].second;
    }
    return names;
}

} // namespace

// Each case builds its own frame and tree. Cases that change the language set it back before they
// end.
class ResultsFrameTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ApplyAppStyle(*qApp);
        // With no languages folder set, every text compared below is the English one.
        LanguageController().SetLanguagesPath({});
    }

    // The root level of TScannedTree shows its folders, the remainder row and its one file.
    void theRootLevelShowsSlicesFoldersAndFiles() {
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();

        QCOMPARE(frame.RootPathLabel()->text(), QStringLiteral("root"));
        QCOMPARE(ListNames(frame.FolderList()),
                 (QStringList{"A", "B", "C", "D", "Smaller objects...", "big.bin"}));
        const auto* chart = frame.SpaceChart();
        // Four folders get slices and the fifth slice is the remainder, which carries big.bin's 80
        // bytes. Files get no slice of their own.
        QCOMPARE(chart->SliceCount(), 5);
        QCOMPARE(chart->Slice(0).Label, QStringLiteral("A"));
        // A's slice is the sum of its two files, 200 + 100.
        QCOMPARE(chart->Slice(0).Value, 300.0);
        // The first slice takes the first colour of the palette, compared exactly.
        QCOMPARE(chart->Slice(0).Color, QColor::fromRgba(0xFF7799D6));
        QCOMPARE(chart->Slice(3).Label, QStringLiteral("D"));
        // The file's row is coloured with the model's file colour, not a slice colour.
        QCOMPARE(frame.FolderList()->ItemAt(5)->FColor, TResultsModel::FileColor);
        QCOMPARE(frame.DriveLabel()->text(), QStringLiteral("root"));
        QCOMPARE(frame.UsedText()->text(), QStringLiteral("685 B"));
        // No crumbs at the root: the root label alone names the level.
        QVERIFY(frame.Crumbs().empty());
    }

    // The bin takes only what its own page's drag hands over: a drag from another window (here
    // the same tree shown twice) or from another program leaves it empty.
    void theBinRefusesDropsFromElsewhere() {
        // Both frames show the same TResultToShow, so the items are identical and only the drag's
        // source differs.
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();
        TfrResultsFrame other;
        other.resize(900, 600);
        other.SetScanInfo(tree.Item);
        other.show();

        const auto* a = ItemNamed(other.FolderList(), "A");
        const TDraggedItem item{a->FPath, a->FSpaceUsed, a->FIsFolder};
        // Both drop targets are checked: the bin area and the viewport of the list of collected
        // items.
        for (auto* target : {frame.BinArea(), frame.CollectedListBox()->viewport()}) {
            QVERIFY(!OfferToBin(target, item, other.FolderList()));
            QVERIFY(!OfferToBin(target, item, nullptr));
        }
        QVERIFY(frame.Model().Bin().empty());
        // The same item is taken once the drag comes from this page's own list, so the bin goes by
        // where the drag started, not by the item.
        QVERIFY(OfferToBin(frame.BinArea(), item, frame.FolderList()));
        QCOMPARE(frame.Model().Bin().size(), std::size_t{1});
    }

    // A scan made elsewhere shows its tree like a live one, but its bin is shut and says why.
    void aSavedScanShowsItsTreeWithTheBinShut() {
        // The saved scan is a data file in the source tree, found through the same environment
        // variable the main window's test uses.
        const auto source = qEnvironmentVariable("KORVANE_SOURCE_DIR").toStdString();
        const auto saved = TSavedScan::Load(
            std::filesystem::path(source) / "tests/data/savedscans/ncdu-style.json", 0);
        const TResultToShow info{SavedScanResult(saved)};
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(info);
        frame.show();

        QCOMPARE(frame.RootPathLabel()->text(), QStringLiteral("share"));
        // The second expected name ends in U+FFFD, the Unicode replacement character.
        QCOMPARE(ListNames(frame.FolderList()), (QStringList{"photos", QStringLiteral("caf\uFFFD"),
                                                             "Smaller objects...", "b-link.jpg"}));
        // The used figure goes through FormatSize, so the expectation follows the size format
        // wherever it rounds.
        QCOMPARE(frame.UsedText()->text(), QString::fromStdString(FormatSize(3002200)));
        // A saved scan has no drive, so the free and total figures are hidden.
        QVERIFY(!frame.FreeText()->isVisibleTo(&frame));
        QVERIFY(!frame.TotalText()->isVisibleTo(&frame));
        // The delete button stays in place but disabled, and the bin area refuses drops.
        QVERIFY(frame.DeleteButton()->isVisibleTo(&frame));
        QVERIFY(!frame.DeleteButton()->isEnabled());
        QVERIFY(frame.DropHereText()->text().startsWith(QStringLiteral("Read-only saved scan")));
        QVERIFY(!frame.BinArea()->acceptDrops());

        // Calling CollectItem directly skips the drag checks, yet the bin of a saved scan still
        // stays empty.
        frame.CollectItem({frame.Model().CurrentLevel().front().Key, 3001000, true});
        QVERIFY(frame.Model().Bin().empty());
        QCOMPARE(frame.CollectedListBox()->count(), 0);

        // The path is built from the saved root plus "/photos/" as native text, trailing separator
        // included.
        frame.OpenPath(saved->RootPath() + std::filesystem::path("/photos/").native());
        QCOMPARE(ListNames(frame.FolderList()), (QStringList{"a.jpg", "b.jpg"}));
    }

    // With a drive given, the page names the level after the drive's caption and shows its three
    // figures.
    void aDriveScanShowsTheDriveCaptionAndItsFigures() {
        TScannedTree tree;
        auto drive = std::make_shared<TDriveInfo>();
        drive->Caption = "Data (/data)";
        drive->Path = tree.Root;
        // 2 KB of the 10 are reserved: the used figure is the drive's own, not total less free.
        drive->TotalSpace = 10240;
        drive->UsedSpace = 4096;
        drive->FreeSpace = 4096;
        tree.Item = {FinishedScanResult(tree.Entry, tree.Root, FinishedScan(tree.Root), drive)};
        TfrResultsFrame frame;
        frame.SetScanInfo(tree.Item);
        QCOMPARE(frame.RootPathLabel()->text(), QStringLiteral("Data (/data)"));
        QCOMPARE(frame.DriveLabel()->text(), QStringLiteral("Data (/data)"));
        // 4096 bytes show as "4 KB", so a kilobyte here is 1024 bytes. Total less free would be
        // 6144 bytes, or 6 KB.
        QCOMPARE(frame.UsedText()->text(), QStringLiteral("4 KB"));
        QCOMPARE(frame.FreeText()->text(), QStringLiteral("4 KB"));
        QCOMPARE(frame.TotalText()->text(), QStringLiteral("10 KB"));
    }

    void figuresAreWrittenAgainInTheLanguageChosen() {
        TScannedTree tree;
        korvane::testing::ScratchFolder languages;
        // A language file holding only its name line is enough for numbers to follow that
        // language's format.
        std::ofstream(languages.Path() / "de.lng", std::ios::binary) << ";LangName=Deutsch\r\n";
        auto drive = std::make_shared<TDriveInfo>();
        drive->Path = tree.Root;
        // 3 × 2³⁰ / 2 bytes is 1.5 GB in 1024-based units, and 5 × 2²⁰ / 2 is 2.5 MB.
        drive->TotalSpace = 3LL * 1024 * 1024 * 1024 / 2;
        drive->FreeSpace = 5LL * 1024 * 1024 / 2;
        tree.Item = {FinishedScanResult(tree.Entry, tree.Root, FinishedScan(tree.Root), drive)};
        TfrResultsFrame frame;
        frame.SetScanInfo(tree.Item);
        QCOMPARE(frame.FreeText()->text(), QStringLiteral("2.5 MB"));

        LanguageController().SetLanguagesPath(languages.Path());
        LanguageController().SetCurrentLanguage("de");
        // The page rewrites its figures only when asked to retranslate.
        frame.UpdateTranslation();
        const auto free = frame.FreeText()->text();
        const auto total = frame.TotalText()->text();
        // The language is set back before the compares, because a failed QCOMPARE returns at once
        // and would otherwise leave German for the cases after it.
        LanguageController().SetCurrentLanguage("en");
        LanguageController().SetLanguagesPath({});
        QCOMPARE(free, QStringLiteral("2,5 MB"));
        QCOMPARE(total, QStringLiteral("1,5 GB"));
    }

    void clicksOpenFoldersAndCrumbsLeadBack() {
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();

        // A click on a file opens nothing, so the level stays the root.
        ClickItem(frame.FolderList(), ItemNamed(frame.FolderList(), "big.bin"));
        QCOMPARE(frame.Model().CurrentPath(), tree.Root.native());

        ClickItem(frame.FolderList(), ItemNamed(frame.FolderList(), "A"));
        QCOMPARE(ListNames(frame.FolderList()), (QStringList{"a1", "a2"}));
        QCOMPARE(frame.Crumbs().size(), std::size_t{1});
        QCOMPARE(frame.Crumbs()[0]->text(), QStringLiteral("A"));
        // Inside A, the single crumb and the drive label both name A.
        QCOMPARE(frame.DriveLabel()->text(), QStringLiteral("A"));

        // Clicking the root label goes back to the root and removes the crumbs.
        QTest::mouseClick(frame.RootPathLabel(), Qt::LeftButton);
        QVERIFY(frame.Crumbs().empty());
        QCOMPARE(frame.SpaceChart()->SliceCount(), 5);

        // Slice 1 is B, so clicking that series opens B. Paths are compared as NativeFolderKey
        // forms rather than as raw strings.
        frame.SpaceChartClickSeries(1);
        QCOMPARE(platform::path_forms::NativeFolderKey(frame.Model().CurrentPath()),
                 platform::path_forms::NativeFolderKey(tree.Root / "B"));
        QCOMPARE(frame.Crumbs().size(), std::size_t{1});
    }

    void deepCrumbsGiveWayToAMenuAndKeepTheWayBack() {
        TScannedTree tree;
        auto deep = tree.Root;
        // Ten nested levels, the first four with long names, so their crumbs cannot all fit in the
        // bar.
        std::vector<fs::path> levels;
        for (const char* name : {"first-folder-with-a-long-name", "second-folder-with-a-long-name",
                                 "third-folder-with-a-long-name", "fourth-folder-with-a-long-name",
                                 "fifth", "sixth", "seventh", "eighth", "ninth", "tenth"}) {
            deep /= name;
            levels.push_back(deep);
        }
        MakeFile(deep / "f", 10);
        tree.Item = ScanOf(tree.Root, tree.Entry);
        // Run at the narrow and the wide window widths.
        for (const int width : {790, 1280}) {
            TfrResultsFrame frame;
            frame.resize(width, 520);
            frame.SetScanInfo(tree.Item);
            frame.show();
            auto* bar = frame.Navigation();
            auto* more = bar->MoreCrumb();
            auto* root = frame.RootPathLabel();

            frame.OpenPath(levels.front().native());
            const int firstLeft = frame.Crumbs().front()->x();
            // Crumbs overlap their left neighbour by 10 pixels: the first starts 10 pixels before
            // the root label's right edge.
            QCOMPARE(firstLeft, root->geometry().right() + 1 - 10);
            QVERIFY(!more->isVisible());

            frame.OpenPath(deep.native());
            const auto crumbs = frame.Crumbs();
            QCOMPARE(crumbs.size(), levels.size());
            // The way back keeps its place, with nothing over it; the crumbs end before the main
            // window's language bar (158 wide, 8 from the right edge).
            QVERIFY(frame.DisksAndFoldersButton()->isVisible());
            QCOMPARE(frame.DisksAndFoldersButton()->x(), 0);
            QCOMPARE(root->x(), frame.DisksAndFoldersButton()->geometry().right() + 1 + 10);
            // 166 is the language bar's 158 pixels plus its 8-pixel margin.
            QVERIFY(bar->geometry().right() < frame.width() - 166);
            QVERIFY(more->isVisible());
            // The More crumb takes the first crumb's place.
            QCOMPARE(more->x(), firstLeft);
            QStringList hidden;
            // Visible crumbs follow the More crumb with the same 10-pixel overlap, each one
            // starting from the previous one's right edge.
            int left = more->geometry().right() + 1 - 10;
            for (std::size_t i = 0; i < crumbs.size(); ++i) {
                QCOMPARE(crumbs[i]->toolTip(), PathText(levels[i]));
                if (!crumbs[i]->isVisible()) {
                    // Hidden crumbs form a leading run, the shallowest first: crumb i can be
                    // hidden only if all the crumbs before it are.
                    QVERIFY(hidden.size() == static_cast<qsizetype>(i));
                    hidden << crumbs[i]->text();
                    continue;
                }
                QCOMPARE(crumbs[i]->x(), left);
                left = crumbs[i]->geometry().right() + 1 - 10;
            }
            // The deepest crumb always shows, and it ends inside the bar.
            QVERIFY(crumbs.back()->isVisible());
            QVERIFY(crumbs.back()->geometry().right() < bar->width());
            QVERIFY(!hidden.isEmpty());

            QTest::mouseClick(more, Qt::LeftButton);
            auto* menu = bar->HiddenCrumbsMenu();
            QVERIFY(menu->isVisible());
            // The More menu lists exactly the hidden crumbs, in the same order.
            QCOMPARE(VisibleEntries(menu), hidden);
            menu->hide();
            // The last entry is the deepest hidden level, index hidden.size() - 1, and choosing it
            // opens that level.
            menu->actions().back()->trigger();
            QCOMPARE(platform::path_forms::NativeFolderKey(frame.Model().CurrentPath()),
                     platform::path_forms::NativeFolderKey(
                         levels[static_cast<std::size_t>(hidden.size()) - 1]));

            QTest::mouseClick(root, Qt::LeftButton);
            QCOMPARE(platform::path_forms::NativeFolderKey(frame.Model().CurrentPath()),
                     platform::path_forms::NativeFolderKey(tree.Root));
        }
    }

    void theRemainderSliceOpensNothing() {
        TScannedTree tree;
        // A 2000-byte file makes the remainder the largest part of the level.
        MakeFile(tree.Root / "huge.bin", 2000);
        tree.Item = ScanOf(tree.Root, tree.Entry);
        TfrResultsFrame frame;
        frame.SetScanInfo(tree.Item);
        const auto* chart = frame.SpaceChart();
        const int last = chart->SliceCount() - 1;
        QCOMPARE(chart->Slice(last).Label, QStringLiteral("Smaller objects..."));
        // The remainder slice is always last and has a colour of its own.
        QCOMPARE(chart->Slice(last).Color, QColor::fromRgba(TResultsModel::SmallerObjectsColor));
        // Clicking the remainder slice opens no folder, so the level stays the root.
        frame.SpaceChartClickSeries(last);
        QCOMPARE(frame.Model().CurrentPath(), tree.Root.native());
    }

    void aDragFromTheListKeepsTheChartOutOfTheMouseUntilItEnds() {
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();
        // The chart takes the mouse exactly when it lacks Qt::WA_TransparentForMouseEvents.
        const auto takesTheMouse = [&frame] {
            return !frame.SpaceChart()->testAttribute(Qt::WA_TransparentForMouseEvents);
        };
        QVERIFY(takesTheMouse());
        // Stays empty unless ItemDragStarting fires, so the compare also proves that the drag
        // began.
        std::optional<bool> duringTheDrag;
        connect(frame.FolderList(), &TFolderListBox::ItemDragStarting, &frame,
                [&] { duringTheDrag = takesTheMouse(); });

        auto* viewport = frame.FolderList()->viewport();
        const auto from = frame.FolderList()->visualItemRect(ItemNamed(frame.FolderList(), "A"));
        QTest::mousePress(viewport, Qt::LeftButton, {}, from.center());
        // A move of twice the start distance with the button held starts the list's drag.
        QTest::mouseMove(viewport,
                         from.center() + QPoint(0, 2 * QApplication::startDragDistance()));

        QCOMPARE(duringTheDrag, std::optional<bool>(false));
        // Once the drag is over, the chart takes the mouse again.
        QVERIFY(takesTheMouse());
    }

    void theBinCollectsGrowsAndGivesItemsBack() {
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();
        // An empty bin shows the idle arrow, hides the delete button and is 85 pixels high.
        QVERIFY(frame.DropArrow()->isVisible());
        QVERIFY(!frame.DeleteButton()->isVisible());
        QCOMPARE(frame.BinArea()->height(), 85);
        QCOMPARE(frame.DropHereText()->text(),
                 QStringLiteral("Drag and drop files here to collect them"));

        // One item lights the arrow, shows the delete button and takes the item out of the folder
        // list. The bin's height becomes 26 per row plus 90, here 116.
        DropOnBin(frame.BinArea(), *ItemNamed(frame.FolderList(), "C"));
        QVERIFY(frame.DropArrowActive()->isVisible());
        QVERIFY(!frame.DropArrow()->isVisible());
        QVERIFY(frame.DeleteButton()->isVisible());
        QCOMPARE(frame.BinArea()->height(), 26 + 90);
        QCOMPARE(frame.DropHereText()->text(),
                 QStringLiteral("<span style=\"color:#FFFFFF\">100 B</span> selected"));
        QVERIFY(!ListNames(frame.FolderList()).contains("C"));

        for (const char* name : {"A", "B", "D", "big.bin"}) {
            // The other four are dropped on the list of collected items rather than on the bin
            // area, and both targets take them.
            DropOnBin(frame.CollectedListBox()->viewport(), *ItemNamed(frame.FolderList(), name));
        }
        // Five items give 4 × 26 + 90 = 194 pixels.
        QCOMPARE(frame.BinArea()->height(), 4 * 26 + 90);
        // The bin lists by size, largest first: A 300, B 200, C 100, big.bin 80, D 5, whatever the
        // order of the drops.
        QCOMPARE(ListNames(frame.CollectedListBox()), (QStringList{"A", "B", "C", "big.bin", "D"}));
        // What the bin holds is still counted in the level: the remainder stands for it.
        QCOMPARE(ListNames(frame.FolderList()), (QStringList{"Smaller objects..."}));
        // The remainder's tip counts the items in the bin.
        QCOMPARE(frame.FolderList()->ItemAt(0)->toolTip(), QStringLiteral("5 in the bin"));
        const auto* chart = frame.SpaceChart();
        // With everything in the bin, the remainder slice holds the whole level, 685 bytes.
        QCOMPARE(chart->Slice(chart->SliceCount() - 1).Value, 685.0);

        auto* binB = ItemNamed(frame.CollectedListBox(), "B");
        // A click on the body of a row leaves it in the bin.
        QTest::mouseClick(frame.CollectedListBox()->viewport(), Qt::LeftButton, {},
                          frame.CollectedListBox()->visualItemRect(binB).center());
        QCOMPARE(frame.CollectedListBox()->count(), 5);
        // Looked up again before the second click, so that click aims at the row as the list lays
        // it out then.
        binB = ItemNamed(frame.CollectedListBox(), "B");
        QTest::mouseClick(frame.CollectedListBox()->viewport(), Qt::LeftButton, {},
                          frame.CollectedListBox()->CircleRect(binB).center());
        QCOMPARE(frame.CollectedListBox()->count(), 4);
        // A click on the row's circle takes B out of the bin, and B is back in the list ahead of
        // the remainder.
        QCOMPARE(ListNames(frame.FolderList()), (QStringList{"B", "Smaller objects..."}));
    }

    void anItemLeavesTheBinByItsMarkItsKeyOrItsMenu_data() {
        QTest::addColumn<QString>("way");
        // Four ways out of the bin: its remove mark, its circle, the Delete key and the item menu.
        QTest::newRow("remove mark") << "mark";
        QTest::newRow("circle") << "circle";
        QTest::newRow("Delete key") << "key";
        QTest::newRow("item menu") << "menu";
    }

    void anItemLeavesTheBinByItsMarkItsKeyOrItsMenu() {
        QFETCH(QString, way);
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();
        // The bin holds 300 + 100 + 80 = 480 bytes. Taking C out leaves 380.
        for (const char* name : {"A", "C", "big.bin"}) {
            DropOnBin(frame.BinArea(), *ItemNamed(frame.FolderList(), name));
        }
        auto* bin = frame.CollectedListBox();
        auto* c = ItemNamed(bin, "C");
        if (way == "mark" || way == "circle") {
            const auto at = way == "mark" ? bin->RemoveRect(c) : bin->CircleRect(c);
            // The mark and the circle are separate spots, and both lie inside C's row.
            QVERIFY(!bin->RemoveRect(c).intersects(bin->CircleRect(c)));
            QVERIFY(bin->visualItemRect(c).contains(at));
            QTest::mouseClick(bin->viewport(), Qt::LeftButton, {}, at.center());
        } else if (way == "key") {
            // Keys go to the focused widget only while the window is active.
            QVERIFY(QTest::qWaitForWindowActive(&frame));
            ClickItem(bin, c);
            // Clicking C only makes it current; all three rows remain.
            QCOMPARE(bin->count(), 3);
            QTRY_VERIFY(bin->hasFocus());
            QTest::keyClick(bin, Qt::Key_Delete);
            // The row that moved up is next.
            QCOMPARE(bin->currentItem()->text(), QStringLiteral("big.bin"));
        } else {
            TriggerItemMenu(frame, bin, c, "Remove from bin");
        }
        QCOMPARE(ListNames(bin), (QStringList{"A", "big.bin"}));
        QCOMPARE(frame.Model().GetCollectedSize(), 380);
        // C is back among the sliced folders, and A and big.bin are still counted in the
        // remainder.
        QCOMPARE(ListNames(frame.FolderList()), (QStringList{"B", "C", "D", "Smaller objects..."}));
    }

    void theBinLastsAsLongAsItsScan_data() {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("kept");
        // Only the same TResultToShow viewed again keeps the bin. A new scan of the same entry
        // empties it, as does another tree.
        QTest::newRow("the same scan viewed again") << "same" << true;
        QTest::newRow("a new scan of the same folder") << "rescan" << false;
        QTest::newRow("a scan of another folder") << "other" << false;
    }

    void theBinLastsAsLongAsItsScan() {
        QFETCH(QString, next);
        QFETCH(bool, kept);
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();
        DropOnBin(frame.BinArea(), *ItemNamed(frame.FolderList(), "A"));
        // The page is left inside B, so the case also covers a bin found again from a level other
        // than the one it was filled at.
        frame.OpenPath((tree.Root / "B").native());
        std::optional<TScannedTree> other;
        auto item = tree.Item;
        if (next == "rescan") {
            item = ScanOf(tree.Root, tree.Entry);
        } else if (next == "other") {
            // The other tree lives until the case ends, which keeps its files and its result
            // valid.
            other.emplace();
            item = other->Item;
        }
        // The way back to the drives page, and from there to the results.
        frame.DisksAndFoldersButton()->click();
        frame.SetScanInfo(item);
        // A rescan comes back to the level shown; the bin is looked for from the root.
        frame.OpenPath(frame.Model().Source().RootPath);

        // When the bin is kept, A stays in the bin and out of the list. Otherwise it is back in
        // the list.
        QCOMPARE(ListNames(frame.CollectedListBox()), kept ? QStringList{"A"} : QStringList{});
        QCOMPARE(ListNames(frame.FolderList()).contains("A"), !kept);
        // A's 300 bytes, or nothing.
        QCOMPARE(frame.Model().GetCollectedSize(), kept ? 300 : 0);
    }

    void ctrlAndShiftChooseSeveralItemsThatGoToTheBinTogether_data() {
        QTest::addColumn<bool>("byDrag");
        QTest::newRow("Delete") << false;
        QTest::newRow("drag") << true;
    }

    void ctrlAndShiftChooseSeveralItemsThatGoToTheBinTogether() {
        QFETCH(bool, byDrag);
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        auto* list = frame.FolderList();
        const auto click = [list](const char* name, Qt::KeyboardModifiers modifiers) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                              list->visualItemRect(ItemNamed(list, name)).center());
        };
        // Ctrl adds B, Shift extends from B to D (B, C, D), Ctrl adds big.bin, and two Ctrl clicks
        // on C take it out and put it back.
        click("B", Qt::ControlModifier);
        click("D", Qt::ShiftModifier);
        click("big.bin", Qt::ControlModifier);
        click("C", Qt::ControlModifier);
        click("C", Qt::ControlModifier);
        // Choosing opens nothing.
        QCOMPARE(frame.Model().CurrentPath(), tree.Root.native());
        QStringList chosen;
        for (const auto* item : list->ChosenItems()) {
            chosen << item->text();
        }
        // Chosen items come in list order, whatever order they were clicked in.
        QCOMPARE(chosen, (QStringList{"B", "C", "D", "big.bin"}));

        if (byDrag) {
            // A drag from an item not chosen takes that item alone.
            QCOMPARE(list->DragItemsFrom(*ItemNamed(list, "A")).size(), std::size_t(1));
            // A drag from an item that is chosen takes every chosen item, and all four survive the
            // trip through the drag's mime data.
            const auto items = list->DragItemsFrom(*ItemNamed(list, "D"));
            std::unique_ptr<QMimeData> mime(TFolderListBox::MimeFor(items));
            QCOMPARE(TFolderListBox::DraggedItems(mime.get()).size(), std::size_t(4));
            // The drag is simulated by hand around the four-item data, since OfferToBin sends a
            // single item.
            emit list->ItemDragStarting();
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
            QApplication::sendEvent(frame.BinArea(), &enter);
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
            QApplication::sendEvent(frame.BinArea(), &drop);
            emit list->ItemDragEnded();
        } else {
            // Delete collects every chosen item, not only the current one.
            QTest::keyClick(list, Qt::Key_Delete);
        }
        // The bin sorts them by size: B 200, C 100, big.bin 80, D 5, which add up to 385.
        QCOMPARE(ListNames(frame.CollectedListBox()), (QStringList{"B", "C", "big.bin", "D"}));
        QCOMPARE(ListNames(list), (QStringList{"A", "Smaller objects..."}));
        QCOMPARE(frame.Model().GetCollectedSize(), 385);
    }

    void closingTheDeleteDialogKeepsPageAndBin() {
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();
        DropOnBin(frame.BinArea(), *ItemNamed(frame.FolderList(), "A"));
        bool faded = false;
        // The delete dialog is modal, so the button click below does not return until it closes.
        // The single shot runs inside the dialog's loop, notes whether the veil is up and closes
        // the dialog.
        QTimer::singleShot(0, &frame, [&] {
            faded = frame.FadeRect()->isVisible();
            auto* dialog = qobject_cast<TfmDeleteDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            dialog->findChild<QPushButton*>("btnClose")->click();
        });
        frame.DeleteButton()->click();
        QVERIFY(faded);
        // After the dialog closes, the veil is gone, the bin still holds A, and nothing was
        // deleted from disk.
        QVERIFY(!frame.FadeRect()->isVisible());
        QCOMPARE(frame.CollectedListBox()->count(), 1);
        QVERIFY(fs::exists(tree.Root / "A/a1"));
    }

    void deletingAndRescanAsksForANewScanOfTheSameItem() {
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.SetScanInfo(tree.Item);
        DropOnBin(frame.BinArea(), *ItemNamed(frame.FolderList(), "A"));
        DropOnBin(frame.BinArea(), *ItemNamed(frame.FolderList(), "big.bin"));
        TScanEntryId rescanned = kNoScanEntry;
        // The subscription is kept in a local, so it stays in force while the dialog runs.
        auto subscription = DefaultMessageManager().Subscribe<TRescanMessage>(
            [&](const TRescanMessage& message) { rescanned = message.Value(); });
        QTimer::singleShot(0, &frame, [] {
            auto* dialog = qobject_cast<TfmDeleteDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            // Delete takes effect only with the confirm box ticked.
            dialog->findChild<QCheckBox*>("chkConfirm")->setChecked(true);
            dialog->findChild<QPushButton*>("btnDelete")->click();
            // Polled until the dialog reports it has completed, since the deletion finishes after
            // the click returns.
            QTRY_COMPARE(dialog->FormMode(), TfmDeleteDialog::dmCompleted);
            QCOMPARE(dialog->Counters(), (TDeleteCounters{3, 3, 0}));
            dialog->findChild<QPushButton*>("btnRescan")->click();
        });
        frame.DeleteButton()->click();
        // Asking for a rescan sends the entry of the scan shown. A is gone from disk, and B, which
        // was never collected, is still there.
        QCOMPARE(rescanned, tree.Entry);
        QVERIFY(!fs::exists(tree.Root / "A"));
        QVERIFY(fs::exists(tree.Root / "B/b"));
    }

    void longNamesAreElidedWithTheirSizesInView() {
        TScannedTree tree;
        std::string folderName;
        // Built by repeating a phrase and cut to exactly 200 characters. The file name keeps 196
        // of them and adds ".bin", so it is 200 characters too.
        while (folderName.size() < 200) {
            folderName += "minutes of the steering committee ";
        }
        folderName.resize(200);
        const auto fileName = folderName.substr(0, 196) + ".bin";
        MakeFile(tree.Root / folderName / "inside", 300);
        MakeFile(tree.Root / fileName, 250);
        tree.Item = ScanOf(tree.Root, tree.Entry);
        TfrResultsFrame frame;
        frame.resize(790, 520);
        frame.SetScanInfo(tree.Item);
        frame.show();
        auto* list = frame.FolderList();
        DropOnBin(frame.BinArea(), *ItemNamed(list, QString::fromStdString(fileName)));
        DropOnBin(frame.BinArea(), *ItemNamed(list, "B"));
        // The bin's list lays its new rows out when the events are next processed.
        QCoreApplication::processEvents();

        const auto longFolder = QString::fromStdString(folderName);
        const auto longFile = QString::fromStdString(fileName);
        for (auto [shown, name, path] :
             {std::tuple{list, longFolder, tree.Root / folderName},
              std::tuple{frame.CollectedListBox(), longFile, tree.Root / fileName}}) {
            // Neither list scrolls sideways: long names are cut short to fit.
            QVERIFY(!shown->horizontalScrollBar()->isVisible());
            const auto picture = shown->viewport()->grab().toImage();
            for (int row = 0; row < shown->count(); ++row) {
                auto* item = shown->ItemAt(row);
                const auto bounds = shown->visualItemRect(item);
                QVERIFY2(shown->viewport()->rect().contains(bounds), qPrintable(item->text()));
                // The size text is drawn in full at the right end, in its own grey, and no name
                // runs into it.
                const int sizeWidth = shown->fontMetrics().horizontalAdvance(
                    QString::fromStdString(FormatSize(item->FSpaceUsed)));
                // The size is drawn right-aligned 8 pixels in from the row's right edge, and the
                // part checked is inset 4 pixels top and bottom.
                const QRect sizePart(bounds.right() - 8 - sizeWidth, bounds.top() + 4, sizeWidth,
                                     bounds.height() - 8);
                const int sizeInk = Brightest(picture, sizePart);
                // A brightest grey between 0x90 and 0xD0 means the size's own grey is there:
                // neither empty background nor brighter name text drawn over it.
                QVERIFY2(sizeInk > 0x90 && sizeInk < 0xD0, qPrintable(item->text()));
            }
            auto* item = ItemNamed(shown, name);
            QVERIFY(item != nullptr);
            // The whole path heads the tip (the bin's tips go on with the figures).
            QCOMPARE(item->toolTip().section(QLatin1Char('\n'), 0, 0), PathText(path));
        }

        frame.OpenPath((tree.Root / folderName).native());
        // The drive label shows the long name in full, with the full path as its tip.
        QCOMPARE(frame.DriveLabel()->text(), longFolder);
        QCOMPARE(frame.DriveLabel()->toolTip(), PathText(tree.Root / folderName));
        // Neither the structure column nor the first crumb takes more than half of its space for
        // the long name.
        QVERIFY(frame.Structure()->width() < frame.width() / 2);
        QVERIFY(frame.Crumbs().front()->width() < frame.Navigation()->width() / 2);
    }

    void theColumnsShareTheWindowsWidth() {
        TScannedTree tree;
        for (const int width : {790, 1280}) {
            TfrResultsFrame frame;
            frame.resize(width, 800);
            frame.SetScanInfo(tree.Item);
            frame.show();
            const int chart = frame.SpaceChart()->width();
            const int structure = frame.Structure()->width();
            // The structure column is at least 296 pixels wide and more than 35 percent of the
            // window. structure × 10 > width × 35 / 10 means more than 276.5 pixels at 790 and
            // more than 448 at 1280.
            QVERIFY2(structure >= 296, qPrintable(QString::number(width)));
            QVERIFY2(structure * 10 > width * 35 / 10, qPrintable(QString::number(structure)));
            QVERIFY(chart > structure);
        }
    }

    void pieLabelsNeverOverlap_data() {
        // Each row gives the slice values, the area and whether every label should fit there.
        QTest::addColumn<QList<qreal>>("values");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<bool>("roomy");
        // One huge slice after six small neighbours, which puts six labels close together.
        const QList<qreal> neighbours{34, 33, 32, 31, 30, 29, 1700};
        QTest::newRow("six small neighbours after twelve o'clock")
            << neighbours << QSize(480, 380) << true;
        QTest::newRow("six small neighbours before twelve o'clock")
            << QList<qreal>{1700, 34, 33, 32, 31, 30, 29} << QSize(480, 380) << true;
        QTest::newRow("small neighbours at six o'clock")
            << QList<qreal>{900, 30, 29, 28, 27, 26, 25, 900} << QSize(480, 380) << true;
        QTest::newRow("one big slice and hair-thin ones")
            << QList<qreal>{100000, 1, 1, 1, 1, 1, 1} << QSize(480, 380) << true;
        QTest::newRow("the widest chart") << neighbours << QSize(750, 650) << true;
        // A 90-pixel-high area gives a pie radius of only 27 pixels, while all seven 17-pixel
        // labels still have to find room.
        QTest::newRow("too low for all labels") << neighbours << QSize(480, 90) << false;
        QTest::newRow("too narrow for the labels") << neighbours << QSize(150, 380) << false;
    }

    void pieLabelsNeverOverlap() {
        QFETCH(QList<qreal>, values);
        QFETCH(QSize, area);
        QFETCH(bool, roomy);
        const QRectF bounds(QPointF(0, 0), area);
        const auto center = bounds.center();
        // The same proportion of the smaller side is used for every area: 480 × 380 gives a radius
        // of 114.
        const qreal radius = std::min(area.width(), area.height()) * 0.3;
        qreal total = 0;
        for (const auto value : values) {
            total += value;
        }
        std::vector<TPieLabelWish> wishes;
        qreal start = 0;
        for (const auto value : values) {
            // Each wish asks for the middle angle of its slice, in degrees. For the neighbours row
            // (total 1889) the first span is 360 × 34 / 1889, about 6.48 degrees, so its label
            // asks for about 3.24.
            const qreal span = 360 * value / total;
            // Every label is 130 by 17 and carries its slice's value, which the layout may use to
            // decide what to drop.
            wishes.push_back({start + span / 2, QSizeF(130, 17), value});
            start += span;
        }

        // One place comes back for each wish, shown or not.
        const auto places = LayoutPieLabels(center, radius, bounds, wishes);
        QCOMPARE(places.size(), wishes.size());
        qreal smallestShown = total;
        qreal largestDropped = 0;
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (!places[i].Shown) {
                largestDropped = std::max(largestDropped, wishes[i].Value);
                continue;
            }
            smallestShown = std::min(smallestShown, wishes[i].Value);
            const auto& rect = places[i].Rect;
            QVERIFY(bounds.contains(rect));
            // The point of the label nearest the centre must lie outside the pie, so no label
            // covers it.
            const QPointF nearest(std::clamp(center.x(), rect.left(), rect.right()),
                                  std::clamp(center.y(), rect.top(), rect.bottom()));
            QVERIFY(QLineF(center, nearest).length() > radius);
            for (std::size_t j = i + 1; j < places.size(); ++j) {
                // Shown labels never overlap one another.
                QVERIFY2(!places[j].Shown || !rect.intersects(places[j].Rect),
                         qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
            }
        }
        if (roomy) {
            QCOMPARE(largestDropped, 0.0);
        } else {
            QVERIFY(largestDropped > 0);
            // When labels must be dropped, a dropped label never has a larger value than a shown
            // one. smallestShown stays at total when none is shown.
            QVERIFY(smallestShown == total || largestDropped <= smallestShown);
        }
    }

    void aDensePieShowsItsLabelsApartAndItsSlicesTellTheirNames() {
        TScannedTree tree;
        for (int i = 1; i <= 14; ++i) {
            // Fourteen small folders of 201 to 214 bytes next to a 20000-byte file crowd the pie
            // with small slices.
            MakeFile(tree.Root / "Libraries" / ("component-library-" + std::to_string(i)) / "lib",
                     static_cast<std::uintmax_t>(200 + i));
        }
        MakeFile(tree.Root / "Libraries" / "bundle.pack", 20000);
        tree.Item = ScanOf(tree.Root, tree.Entry);
        TfrResultsFrame frame;
        frame.resize(790, 520);
        frame.SetScanInfo(tree.Item);
        frame.show();
        frame.OpenPath((tree.Root / "Libraries").native());
        auto* chart = frame.SpaceChart();
        // Seven slices, with the rest of the folders gathered in the remainder.
        QCOMPARE(chart->SliceCount(), 7);

        const auto places = chart->LabelPlaces();
        for (std::size_t i = 0; i < places.size(); ++i) {
            // Every label is shown inside the chart, and no two overlap.
            QVERIFY(places[i].Shown);
            QVERIFY(QRectF(chart->rect()).contains(places[i].Rect));
            for (std::size_t j = i + 1; j < places.size(); ++j) {
                QVERIFY(!places[i].Rect.intersects(places[j].Rect));
            }
        }
        // A slice, a label and a remainder each tell what they stand for.
        const auto first = frame.Model().CurrentLevel().front();
        // SlicePoint gives a point on a slice, and SliceAt maps it back. A slice's label counts as
        // part of its slice too.
        QCOMPARE(chart->SliceAt(chart->SlicePoint(0)), 0);
        QCOMPARE(chart->SliceAt(places[1].Rect.center().toPoint()), 1);
        // A slice's tip is its path, a newline, then its size.
        QCOMPARE(chart->SliceToolTip(0),
                 PathText(first.Key) + "\n" + QString::fromStdString(FormatSize(first.Value)));
        QVERIFY(chart->SliceToolTip(6).startsWith(QStringLiteral("Smaller objects...\n")));
    }

    void slicesOpenOnAClickAndGoToTheBinOnADrag() {
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();
        auto* chart = frame.SpaceChart();

        // A plain click on slice 1 opens B. OpenParent goes back to the root for the drag part.
        QTest::mouseClick(chart, Qt::LeftButton, {}, chart->SlicePoint(1));
        QCOMPARE(platform::path_forms::NativeFolderKey(frame.Model().CurrentPath()),
                 platform::path_forms::NativeFolderKey(tree.Root / "B"));
        frame.OpenParent();

        QSignalSpy dragged(chart, &TPieChartView::SliceDragStarting);
        const auto from = chart->SlicePoint(0);
        // Press, a move of twice the start distance, then release. The chart announces one drag of
        // slice 0, and the release opens nothing.
        QTest::mousePress(chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(chart, from + QPoint(2 * QApplication::startDragDistance(), 0));
        QTest::mouseRelease(chart, Qt::LeftButton, {}, from);
        QCOMPARE(dragged.count(), 1);
        QCOMPARE(dragged.front().front().toInt(), 0);
        QCOMPARE(frame.Model().CurrentPath(), tree.Root.native());

        // SliceItem gives the slice's path and folder flag, ready to be dropped on the bin.
        const auto slice = frame.SliceItem(0);
        QVERIFY(slice.has_value());
        QCOMPARE(platform::path_forms::NativeFolderKey(slice->Path),
                 platform::path_forms::NativeFolderKey(tree.Root / "A"));
        QVERIFY(slice->IsFolder);
        DropOnBin(frame.BinArea(), *slice);
        QCOMPARE(ListNames(frame.CollectedListBox()), (QStringList{"A"}));
        // The remainder slice stands for no single item, so it gives none.
        QVERIFY(!frame.SliceItem(chart->SliceCount() - 1).has_value());
    }

    void theBinLightsUpWhileADragIsOverIt() {
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();
        // The bin area shows it is lit through its dropTarget property.
        const auto lit = [&frame] { return frame.BinArea()->property("dropTarget").toBool(); };
        std::unique_ptr<QMimeData> mime(TFolderListBox::MimeFor(*frame.FolderList()->ItemAt(0)));
        QMimeData foreign;
        foreign.setText(QStringLiteral("not ours"));
        const QPoint at(10, 10);

        // The drag is announced first, so a refusal below can come only from the data.
        emit frame.FolderList()->ItemDragStarting();
        QDragEnterEvent stranger(at, Qt::CopyAction, &foreign, Qt::LeftButton, {});
        // Plain text from elsewhere does not light the bin.
        QApplication::sendEvent(frame.BinArea(), &stranger);
        QVERIFY(!lit());
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        // The page's own item data lights it, and leaving puts it out.
        QApplication::sendEvent(frame.BinArea(), &enter);
        QVERIFY(lit());
        QDragLeaveEvent leave;
        QApplication::sendEvent(frame.BinArea(), &leave);
        QVERIFY(!lit());
        emit frame.FolderList()->ItemDragEnded();
        DropOnBin(frame.BinArea(), *frame.FolderList()->ItemAt(0));
        // A full drop, after the drag above has ended, leaves the bin unlit as well.
        QVERIFY(!lit());
    }

    void keysAndTheBackButtonMoveThroughTheLevels_data() {
        // from is the level opened first (empty for the root), input the steps, to the level
        // expected and current the row expected to be current.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("current");
        // The first row starts current, so Return opens A and a1 becomes current.
        QTest::newRow("Return opens the first folder") << ""
                                                       << "Return"
                                                       << "A"
                                                       << "a1";
        QTest::newRow("Down moves on, Return opens") << ""
                                                     << "Down Return"
                                                     << "B"
                                                     << "b";
        // A holds only a1 and a2, so further Down presses stay on a2.
        QTest::newRow("Down at the end stays") << "A"
                                               << "Down Down Down"
                                               << "A"
                                               << "a2";
        // Going up leaves the folder just left as the current row.
        QTest::newRow("Backspace goes up to the folder left") << "B"
                                                              << "Backspace"
                                                              << ""
                                                              << "B";
        QTest::newRow("Alt+Left goes up") << "A"
                                          << "Alt+Left"
                                          << ""
                                          << "A";
        QTest::newRow("the back button goes up") << "A"
                                                 << "BackButton"
                                                 << ""
                                                 << "A";
        QTest::newRow("at the root there is no up") << ""
                                                    << "Backspace"
                                                    << ""
                                                    << "A";
        // Up at the top stays there, End moves to big.bin, the last row, and Return on a file
        // opens nothing.
        QTest::newRow("Return on a file opens nothing") << ""
                                                        << "Up End Return"
                                                        << ""
                                                        << "big.bin";
    }

    void keysAndTheBackButtonMoveThroughTheLevels() {
        QFETCH(QString, from);
        QFETCH(QString, input);
        QFETCH(QString, to);
        QFETCH(QString, current);
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();
        if (!from.isEmpty()) {
            frame.OpenPath((tree.Root / from.toStdString()).native());
        }
        auto* list = frame.FolderList();
        // Steps are separated by spaces, and each is read as a key sequence, so "Alt+Left" is a
        // single step.
        for (const auto& step : input.split(QLatin1Char(' '))) {
            if (step == QStringLiteral("BackButton")) {
                // The mouse's back button is pressed over the list.
                QTest::mousePress(list->viewport(), Qt::BackButton, {}, QPoint(5, 5));
            } else {
                QTest::keySequence(list, QKeySequence(step));
            }
        }
        const auto expected = to.isEmpty() ? tree.Root : tree.Root / to.toStdString();
        QCOMPARE(platform::path_forms::NativeFolderKey(frame.Model().CurrentPath()),
                 platform::path_forms::NativeFolderKey(expected));
        QVERIFY(list->currentItem() != nullptr);
        QCOMPARE(list->currentItem()->text(), current);
    }

    void theListTakesTheFocusAndShowsIt() {
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        auto* list = frame.FolderList();
        // The list gets the focus when the page shows, which may take a few events.
        QTRY_VERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Down);
        // A ring in the focus colour goes round the current row and no other.
        const auto picture = list->viewport()->grab().toImage();
        // Samples one pixel in from the row's left edge at mid height. That pixel must be near the
        // focus colour's blue and at least 40 bluer than red.
        const auto ringAt = [&](int row) {
            const auto bounds = list->visualItemRect(list->item(row));
            const QColor ink = picture.pixelColor(bounds.left() + 1, bounds.center().y());
            const QColor focus = QColor::fromRgba(colors::kBlueFocus);
            return std::abs(ink.blue() - focus.blue()) < 60 && ink.blue() > ink.red() + 40;
        };
        // Down moved the current row to B, row 1, and only B has the ring.
        QVERIFY(ringAt(1));
        QVERIFY(!ringAt(0));
        QVERIFY(!ringAt(2));
    }

    void deleteCollectsTheCurrentItemAndCopyTakesItsPath() {
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();
        auto* list = frame.FolderList();
        QTest::keyClick(list, Qt::Key_Down);
        // Delete collects the current row, B, and the next row, C, becomes current.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(ListNames(frame.CollectedListBox()), (QStringList{"B"}));
        QCOMPARE(list->currentItem()->text(), QStringLiteral("C"));
        // The copy shortcut puts the current row's path on the clipboard in the page's own form.
        QTest::keySequence(list, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), PathText(tree.Root / "C"));
    }

    void theItemMenuShowsCollectsAndCopies() {
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();
        auto* list = frame.FolderList();

        TriggerItemMenu(frame, list, ItemNamed(list, "big.bin"), "Copy path");
        QCOMPARE(QGuiApplication::clipboard()->text(), PathText(tree.Root / "big.bin"));
        // A row of the folder list offers Collect.
        QCOMPARE(VisibleEntries(frame.ItemMenu()),
                 (QStringList{"Open in file manager", "Collect", "Copy path"}));
        TriggerItemMenu(frame, list, ItemNamed(list, "C"), "Collect");
        QCOMPARE(ListNames(frame.CollectedListBox()), (QStringList{"C"}));

        auto* bin = frame.CollectedListBox();
        TriggerItemMenu(frame, bin, bin->ItemAt(0), "Copy path");
        // A row of the bin offers Remove from bin in place of Collect.
        QCOMPARE(VisibleEntries(frame.ItemMenu()),
                 (QStringList{"Open in file manager", "Remove from bin", "Copy path"}));

        auto* chart = frame.SpaceChart();
        // A right click on a slice opens the same item menu as a row of the folder list.
        QContextMenuEvent onSlice(QContextMenuEvent::Mouse, chart->SlicePoint(0),
                                  chart->mapToGlobal(chart->SlicePoint(0)));
        QApplication::sendEvent(chart, &onSlice);
        QVERIFY(frame.ItemMenu()->isVisible());
        QCOMPARE(VisibleEntries(frame.ItemMenu()),
                 (QStringList{"Open in file manager", "Collect", "Copy path"}));
        frame.ItemMenu()->hide();
    }

    void thePiePaintsEachSliceInItsColour() {
        TScannedTree tree;
        // The slices are A 300, B 200, C 100, D 5 and a remainder that holds big.bin and the
        // 2000-byte file.
        MakeFile(tree.Root / "huge.bin", 2000);
        tree.Item = ScanOf(tree.Root, tree.Entry);
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();
        auto* chart = frame.SpaceChart();
        QCOMPARE(chart->SliceCount(), 5);
        const auto picture = chart->grab().toImage();
        int checked = 0;
        for (int i = 0; i < chart->SliceCount(); ++i) {
            // A hair-thin slice is all seam at its middle.
            if (chart->Slice(i).Value * 20 < 2605) {
                continue;
            }
            // The pixel at each slice's point is exactly the slice's colour, ignoring alpha.
            QCOMPARE(picture.pixelColor(chart->SlicePoint(i)).rgb(), chart->Slice(i).Color.rgb());
            ++checked;
        }
        QVERIFY(checked >= 3);
    }

    void theSliceUnderTheMouseStandsOutAndTellsItsName() {
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();
        // The grabs below need the chart to have been painted once on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* chart = frame.SpaceChart();
        const auto colourAt = [chart](QPoint point) {
            return chart->grab().toImage().pixelColor(point);
        };
        const auto at = chart->SlicePoint(1);
        const QColor before = colourAt(at);

        // Hovering slice 1 marks it as hovered, shows a pointing hand and draws it lighter.
        MoveMouse(chart, at);
        QCOMPARE(chart->HoveredSlice(), 1);
        QCOMPARE(chart->cursor().shape(), Qt::PointingHandCursor);
        const QColor lit = colourAt(at);
        QVERIFY2(lit.lightness() > before.lightness(), qPrintable(lit.name()));
        // The slice moved out of the pie: its outer edge now covers what was beside the pie.
        const auto place = chart->LabelPlaces()[1];
        // The label's anchor lies at the pie's rim. A point 2 pixels past it, away from the
        // slice's point, is outside the pie at rest and inside the slice once it has moved out.
        const QPointF outward = place.Anchor - QPointF(chart->SlicePoint(1));
        const auto beyond = (place.Anchor + outward / QLineF({}, outward).length() * 2).toPoint();
        QCOMPARE(chart->SliceAt(beyond), 1);
        QCOMPARE(colourAt(beyond).rgb(), lit.rgb());

        // A tooltip help event at the slice's point shows the same tip SliceToolTip gives, headed
        // by B's path.
        QHelpEvent help(QEvent::ToolTip, at, chart->mapToGlobal(at));
        QApplication::sendEvent(chart, &help);
        QTRY_COMPARE(QToolTip::text(), chart->SliceToolTip(1));
        QVERIFY(QToolTip::text().startsWith(PathText(tree.Root / "B") + "\n"));
        QToolTip::hideText();

        // A move to the corner, off every slice, clears the hover and brings back the resting
        // colour.
        MoveMouse(chart, QPoint(2, 2));
        QCOMPARE(chart->HoveredSlice(), -1);
        QCOMPARE(colourAt(at), before);
    }

    void keysMoveTheMarkAndOpenTheSlice_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("opened");
        QTest::newRow("Return opens the first slice") << "Return"
                                                      << "A";
        // The mark starts on slice 0, A. Two steps clockwise reach C, and Enter opens it like
        // Return.
        QTest::newRow("Right moves clockwise") << "Right Right Enter"
                                               << "C";
        QTest::newRow("Down as Right, Up as Left") << "Down Down Up Return"
                                                   << "B";
        // Left from A goes round to the remainder, and a second Left reaches D.
        QTest::newRow("Left from the first goes round to the last") << "Left Left Return"
                                                                    << "D";
    }

    void keysMoveTheMarkAndOpenTheSlice() {
        QFETCH(QString, keys);
        QFETCH(QString, opened);
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        auto* chart = frame.SpaceChart();
        // Tab reaches the pie from the list.
        for (int i = 0; i < 10 && !chart->hasFocus(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QVERIFY(chart->hasFocus());
        QSignalSpy clicked(chart, &TPieChartView::SliceClicked);
        for (const auto& key : keys.split(QLatin1Char(' '))) {
            QTest::keySequence(chart, QKeySequence(key));
        }
        // Exactly one slice is opened, whatever the key sequence.
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(platform::path_forms::NativeFolderKey(frame.Model().CurrentPath()),
                 platform::path_forms::NativeFolderKey(tree.Root / opened.toStdString()));
    }

    void theMarkIsSeenAndTheMenuKeysOpenItsMenu() {
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(900, 600);
        frame.SetScanInfo(tree.Item);
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        auto* chart = frame.SpaceChart();
        const auto unmarked = chart->grab().toImage();
        chart->setFocus();
        QTest::keyClick(chart, Qt::Key_Right);
        QCOMPARE(chart->CurrentSlice(), 1);
        // The mark rings the current slice only: the centre is on every slice's edge, the outer
        // rim of slice 1 on its own.
        const auto marked = chart->grab().toImage();
        // A point 1 pixel inside the pie from the label's anchor, on the outer rim of that slice.
        const auto rimOf = [chart](int index) {
            const auto place = chart->LabelPlaces()[static_cast<std::size_t>(index)];
            const QPointF inward = QPointF(chart->SlicePoint(index)) - place.Anchor;
            return (place.Anchor + inward / QLineF({}, inward).length()).toPoint();
        };
        // Right moved the mark to slice 1. Its rim changes while slice 0's stays as it was.
        QVERIFY(marked.pixelColor(rimOf(1)) != unmarked.pixelColor(rimOf(1)));
        QCOMPARE(marked.pixelColor(rimOf(0)), unmarked.pixelColor(rimOf(0)));

        // Both the Shift+F10 keys and a keyboard context-menu event open the menu for the marked
        // slice.
        for (const auto& open :
             {std::function<void()>(
                  [chart] { QTest::keyClick(chart, Qt::Key_F10, Qt::ShiftModifier); }),
              std::function<void()>([chart] {
                  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
                  QApplication::sendEvent(chart, &key);
              })}) {
            open();
            QVERIFY(frame.ItemMenu()->isVisible());
            QCOMPARE(VisibleEntries(frame.ItemMenu()),
                     (QStringList{"Open in file manager", "Collect", "Copy path"}));
            frame.ItemMenu()->hide();
            for (auto* action : frame.ItemMenu()->actions()) {
                if (action->text() == QStringLiteral("Copy path")) {
                    // The clipboard is cleared first, so the text compared can only come from this
                    // trigger.
                    QGuiApplication::clipboard()->clear();
                    action->trigger();
                }
            }
            QCOMPARE(QGuiApplication::clipboard()->text(), PathText(tree.Root / "B"));
        }
    }
    void everyItemOfALevelIsInTheList_data() {
        QTest::addColumn<std::vector<int>>("folders");
        QTest::addColumn<std::vector<int>>("files");
        QTest::addColumn<int>("sliced");
        // "ranked": twelve folders from 1200 down to 100 bytes, the first five with slices.
        QTest::newRow("ranked") << Sizes(12, 1, 100) << std::vector<int>{} << 5;
        // "fifty": folders made in ascending size (10 to 500 bytes) that the list must show
        // largest first.
        QTest::newRow("fifty") << Sizes(1, 50, 10) << std::vector<int>{} << 6;
        QTest::newRow("tenfiles") << std::vector<int>{} << Sizes(1, 10, 100) << 0;
        QTest::newRow("single file") << std::vector<int>{} << std::vector<int>{4000} << 0;
        // A folder just under the threshold, with nothing else left over: it once vanished from
        // both the pie and the list.
        QTest::newRow("usr") << std::vector<int>{50000, 20000, 15000, 10000, 3000}
                             << std::vector<int>{} << 4;
        // Files behind the folders: the 5000-byte file is still listed after all the folders, then
        // 60 and 50.
        QTest::newRow("folders and files")
            << Sizes(12, 1, 100) << std::vector<int>{5000, 50, 60} << 5;
    }

    void everyItemOfALevelIsInTheList() {
        QFETCH(std::vector<int>, folders);
        QFETCH(std::vector<int>, files);
        QFETCH(int, sliced);
        TLevelTree tree(folders, files);
        TfrResultsFrame frame;
        frame.resize(790, 520);
        frame.SetScanInfo(tree.Item);
        frame.show();

        // The list holds every item of the level. The page shows at most 50 files at first, the
        // same limit passed here.
        QCOMPARE(ListNames(frame.FolderList()), ExpectedNames(folders, files, sliced, 50));
        const auto* chart = frame.SpaceChart();
        // At most seven slices, and together they add up to the level's size.
        QVERIFY(chart->SliceCount() <= 7);
        double sum = 0;
        for (int i = 0; i < chart->SliceCount(); ++i) {
            sum += chart->Slice(i).Value;
        }
        // A level of files alone has no slices and says so instead.
        if (folders.empty()) {
            QCOMPARE(chart->SliceCount(), 0);
            QCOMPARE(chart->EmptyText(), QStringLiteral("This folder holds only files"));
        } else {
            QCOMPARE(sum, static_cast<double>(frame.Model().LevelSize()));
            QVERIFY(chart->EmptyText().isEmpty());
        }

        // The last row can be reached: the list scrolls within the page.
        auto* list = frame.FolderList();
        // The last row, remainder or file, is reachable by scrolling within the page.
        auto* last = list->item(list->count() - 1);
        list->scrollToItem(last);
        QVERIFY(list->viewport()->rect().contains(list->visualItemRect(last)));
    }

    void sharesFollowTheLanguage() {
        // The folders hold 1200 to 100 bytes, 7800 in all.
        TLevelTree tree(Sizes(12, 1, 100), {});
        TfrResultsFrame frame;
        frame.SetScanInfo(tree.Item);
        auto* remainder = ItemNamed(frame.FolderList(), "Smaller objects...");
        QVERIFY(remainder != nullptr);
        // The shares are stored in the row's UserRole + 4 data. The remainder holds d06 to d12,
        // 2800 of 7800 bytes or 35.9 percent, which shows as "36 %".
        QCOMPARE(remainder->data(Qt::UserRole + 4).toString(), QStringLiteral("36 %"));
        // d12 holds 100 of 7800 bytes, 1.28 percent, and d01 holds 1200, 15.38 percent.
        QCOMPARE(ItemNamed(frame.FolderList(), "d12")->data(Qt::UserRole + 4).toString(),
                 QStringLiteral("1 %"));
        QCOMPARE(ItemNamed(frame.FolderList(), "d01")->data(Qt::UserRole + 4).toString(),
                 QStringLiteral("15 %"));
    }

    void theRemainderChoosesWhatItStandsFor_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("slice") << "slice";
        QTest::newRow("row") << "row";
        QTest::newRow("Enter") << "key";
    }

    void theRemainderChoosesWhatItStandsFor() {
        QFETCH(QString, way);
        // Twelve folders plus three files. With five slices, the remainder stands for d06 to d12
        // and all three files.
        TLevelTree tree(Sizes(12, 1, 100), {90, 80, 70});
        TfrResultsFrame frame;
        frame.resize(790, 520);
        frame.SetScanInfo(tree.Item);
        frame.show();
        auto* list = frame.FolderList();
        auto* remainder = ItemNamed(list, "Smaller objects...");
        // The remainder's tip counts what it stands for, and the slice's tip adds the name line
        // and the size.
        QCOMPARE(remainder->toolTip(), QStringLiteral("7 folders, 3 files"));
        const auto* chart = frame.SpaceChart();
        QCOMPARE(
            chart->SliceToolTip(chart->SliceCount() - 1),
            QStringLiteral("Smaller objects...\n7 folders, 3 files\n") +
                QString::fromStdString(LocalSize(chart->Slice(chart->SliceCount() - 1).Value)));
        // Scrolled to the top first, so the check below proves that choosing scrolls to d06.
        list->scrollToTop();
        if (way == "slice") {
            frame.SpaceChartClickSeries(chart->SliceCount() - 1);
        } else if (way == "row") {
            ClickItem(list, remainder);
        } else {
            list->setFocus();
            // NoUpdate makes the remainder current without choosing it, so only Return does the
            // choosing.
            list->setCurrentItem(remainder, QItemSelectionModel::NoUpdate);
            QTest::keyClick(list, Qt::Key_Return);
        }
        QStringList chosen;
        for (const auto* item : list->ChosenItems()) {
            chosen << item->text();
        }
        // The remainder chooses the ten items it stands for, makes the first of them current,
        // scrolls it into view and opens nothing.
        QCOMPARE(chosen, (QStringList{"d06", "d07", "d08", "d09", "d10", "d11", "d12", "file01",
                                      "file02", "file03"}));
        QCOMPARE(list->currentItem()->text(), QStringLiteral("d06"));
        QVERIFY(list->viewport()->rect().contains(list->visualItemRect(list->currentItem())));
        QCOMPARE(frame.Model().CurrentPath(), tree.Root.native());
    }

    void manyFilesComeWhenAskedFor() {
        TLevelTree tree({}, Sizes(1, 60, 10));
        TfrResultsFrame frame;
        frame.SetScanInfo(tree.Item);
        auto* list = frame.FolderList();
        // Sixty files: fifty rows plus a row offering the rest.
        QCOMPARE(list->count(), 51);
        auto* more = list->ItemAt(50);
        QCOMPARE(more->text(), QStringLiteral("Show all 60 files"));
        list->setCurrentItem(more, QItemSelectionModel::NoUpdate);
        QTest::keyClick(list, Qt::Key_Return);
        // Return on that row lists all sixty.
        QCOMPARE(ListNames(list), ExpectedNames({}, Sizes(1, 60, 10), 0, 60));
    }

    void aRescanReturnsToTheLevel_data() {
        QTest::addColumn<bool>("levelDeleted");
        QTest::newRow("level still there") << false;
        QTest::newRow("level deleted") << true;
    }

    void aRescanReturnsToTheLevel() {
        QFETCH(bool, levelDeleted);
        TScannedTree tree;
        // A/deep gives a level two down that a rescan may or may not still find.
        MakeFile(tree.Root / "A/deep/x", 10);
        tree.Item = ScanOf(tree.Root, tree.Entry);
        TfrResultsFrame frame;
        frame.SetScanInfo(tree.Item);
        // The level is opened with a trailing separator, so finding it again cannot depend on the
        // path's form.
        frame.OpenPath(
            platform::path_forms::NativeWithTrailingDelimiter((tree.Root / "A" / "deep").native()));
        if (levelDeleted) {
            fs::remove_all(tree.Root / "A/deep");
        }
        auto rescanned = tree.Item;
        rescanned = ScanOf(tree.Root, tree.Entry);
        // A new result for the same entry brings the page back to the level shown or, when that
        // level was deleted, to its parent A.
        frame.SetScanInfo(rescanned);
        const auto expected = levelDeleted ? tree.Root / "A" : tree.Root / "A" / "deep";
        QCOMPARE(platform::path_forms::NativeFolderKey(frame.Model().CurrentPath()),
                 platform::path_forms::NativeFolderKey(expected));
        // The last crumb names the level the page came back to.
        QCOMPARE(frame.Crumbs().back()->text(), TextFromPath(expected.filename()));

        // Another scan starts at its root.
        TScannedTree other;
        // A result from another tree does not return to any level: its root is shown.
        frame.SetScanInfo(other.Item);
        QCOMPARE(frame.Model().CurrentPath(), other.Root.native());
    }

    void thePageSaysHowTheScanCounted() {
        TScannedTree tree;
        TfrResultsFrame frame;
        frame.resize(790, 520);
        frame.SetScanInfo(tree.Item);
        frame.show();
        // A scan with a limit of 0 counts file lengths, and the result's OutOfDate flag is off.
        QCOMPARE(frame.MeasureText()->text(), QStringLiteral("File lengths, files of any size"));
        QVERIFY(!frame.OutOfDateText()->isVisible());

        auto scanner = std::make_shared<TScanner>();
        // Counting allocated sizes with a 1048576-byte limit reads as "files over 1 MB".
        scanner->Scan(tree.Root, 1048576, platform::TSizeMeasure::Allocated);
        scanner->Wait();
        // The second member marks the result out of date, which shows the warning.
        frame.SetScanInfo({FinishedScanResult(tree.Entry, tree.Root, scanner, nullptr), true});
        QCOMPARE(frame.MeasureText()->text(), QStringLiteral("Size on disk, files over 1 MB"));
        QVERIFY(frame.OutOfDateText()->isVisible());
        QVERIFY(frame.OutOfDateText()->text().startsWith(QStringLiteral("Out of date")));
    }

    // A row of the bin tells, when looked at, its whole path, its size to the byte, and for a
    // folder what it holds on the disk now.
    void theBinsRowsTellWhatTheyStandFor() {
        korvane::testing::ScratchFolder scratch;
        const auto root = scratch.Path() / "root";
        // mixed holds 10 + 10 + 7 = 27 bytes. Its direct contents are two folders and one file.
        MakeFile(root / "mixed/in/f", 10);
        MakeFile(root / "mixed/in2/g", 10);
        MakeFile(root / "mixed/m", 7);
        MakeFile(root / "files/a", 200);
        MakeFile(root / "files/b", 100);
        // nest directly holds one folder. The file inside sub is not counted in the figures.
        MakeFile(root / "nest/sub/x", 3);
        MakeFile(root / "loose.bin", 80);
        TfrResultsFrame frame;
        frame.resize(790, 520);
        // Entry 1 is set directly here, since no other result is compared with this one.
        frame.SetScanInfo(ScanOf(root, 1));
        frame.show();
        const struct {
            const char* Name;
            QString Figures;
        } rows[] = {
            {"mixed", QStringLiteral("27 B (27 bytes)\nHolds 2 folders, 1 file")},
            {"files", QStringLiteral("300 B (300 bytes)\nHolds 2 files")},
            {"nest", QStringLiteral("3 B (3 bytes)\nHolds 1 folder")},
            {"loose.bin", QStringLiteral("80 B (80 bytes)")},
        };
        for (const auto& row : rows) {
            DropOnBin(frame.BinArea(), *ItemNamed(frame.FolderList(), row.Name));
        }
        for (const auto& [name, figures] : rows) {
            const auto* binned = ItemNamed(frame.CollectedListBox(), name);
            QVERIFY2(binned != nullptr, name);
            // A row's tip is its path, then its size in units and in bytes, then for a folder what
            // it directly holds.
            QCOMPARE(binned->toolTip(), PathText(root / name) + QLatin1Char('\n') + figures);
        }
        // What a folder holds is read when the tip shows: a file added since is counted.
        MakeFile(root / "files/c", 1);
        QVERIFY(ItemNamed(frame.CollectedListBox(), "files")
                    ->toolTip()
                    .endsWith(QStringLiteral("Holds 3 files")));
    }
};

} // namespace korvane

// The macro supplies main for this case class. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
KORVANE_QTEST_MAIN(korvane::ResultsFrameTest)
#include "ResultsFrameTest.moc"
