/*
 * Drives the duplicates window against a small real folder tree and a fake bin. MakeTree writes
 * the files, TFakeBin stands in for the bin the window hands copies to and asks about,
 * SearchToTheEnd runs a search to its report, and Ticks reads a group's rows back. Each test
 * builds its own scratch tree, bin and window, so no test depends on another's ticks or bin. A
 * search must reach its report before the keep rules and the bin button are tried.
 */
#include "gui/duplicates/DuplicatesWindow.h"

#include "scan/ResultsModel.h"
#include "support/QtTestMain.h"
#include "support/ScratchFolder.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace korvane {

namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// Three copies of one text, changed an hour apart (a the oldest), two of a bigger file, and two
// files of one length that differ in their last byte.
fs::path MakeTree(const ScratchFolder& scratch) {
    // Canonical, so paths built from it match the form the window reports even if the scratch path
    // holds links or relative parts.
    const auto root = fs::canonical(scratch.Path()) / "tree";
    const auto write = [&](const char* relative, const std::string& content, int hoursAgo) {
        const auto path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        // Back-dating gives each copy its own age for the oldest and newest rules: a/one.txt is 3
        // hours old, b 2 and c 1; p/big.dat is 2 hours old and q/big.dat 1.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
    };
    write("a/one.txt", "the same words", 3);
    write("b/one copy.txt", "the same words", 2);
    write("c/one.txt", "the same words", 1);
    write("p/big.dat", std::string(1000, 'p'), 2);
    write("q/big.dat", std::string(1000, 'p'), 1);
    // x.bin and y.bin share an 8-byte length but not their content, so a search that went by
    // length alone would report them as a third group.
    write("x.bin", "abcdefgh", 1);
    write("y.bin", "abcdefgX", 1);
    return root;
}

// A bin that holds paths as the results page's does.
struct TFakeBin {
    // Paths handed over so far; a test may fill it before the search to stand for copies collected
    // earlier.
    std::set<TNativeString> Held;

    // The first hook adds a path and ignores the size, and the second answers whether a path is
    // already held; both capture this, so the bin must outlive any window given them.
    TDuplicatesBin Hooks() {
        return {[this](const TNativeString& path, std::int64_t) { Held.insert(path); },
                [this](const TNativeString& path) { return Held.count(path) > 0; }};
    }
};

void SearchToTheEnd(TfmDuplicates& window) {
    window.show();
    window.Start();
    // QTRY_VERIFY keeps processing events until the window says the search is over, and fails
    // after Qt's timeout.
    QTRY_VERIFY(!window.Searching());
    QVERIFY(window.Report().has_value());
}

// The copies of a group as "folder name/file name", each with whether it is ticked.
std::set<std::pair<QString, bool>> Ticks(const TfmDuplicates& window, int group) {
    std::set<std::pair<QString, bool>> ticks;
    // Each top-level item is a group and each child is one copy: column 0 holds the file name and
    // column 1 the folder's path, of which only the last part is kept, giving "a/one.txt" for
    // root/a/one.txt.
    const auto* item = window.GroupTree()->topLevelItem(group);
    for (int copy = 0; copy < item->childCount(); ++copy) {
        const auto* child = item->child(copy);
        ticks.emplace(
            QString::fromStdString(fs::path(child->text(1).toStdString()).filename().string()) +
                QStringLiteral("/") + child->text(0),
            child->checkState(0) == Qt::Checked);
    }
    return ticks;
}

} // namespace

class DuplicatesWindowTest : public QObject {
    Q_OBJECT
private slots:
    void searchListsTheGroupsByWastedBytes() {
        ScratchFolder scratch;
        const auto root = MakeTree(scratch);
        TFakeBin bin;
        TfmDuplicates window(root.native(), bin.Hooks());
        SearchToTheEnd(window);

        QVERIFY(window.CancelButton()->isHidden());
        QVERIFY2(
            window.StatusText()->text().startsWith(QStringLiteral("Groups of equal files: 2,")),
            qPrintable(window.StatusText()->text()));
        auto* tree = window.GroupTree();
        // Two groups: the 14-byte text three times and the 1000-byte file twice, while x.bin and
        // y.bin make none.
        QCOMPARE(tree->topLevelItemCount(), 2);
        // 1000 bytes wasted before 2 x 14.
        QCOMPARE(Ticks(window, 0),
                 (std::set<std::pair<QString, bool>>{{"p/big.dat", false}, {"q/big.dat", false}}));
        QCOMPARE(Ticks(window, 1),
                 (std::set<std::pair<QString, bool>>{
                     {"a/one.txt", false}, {"b/one copy.txt", false}, {"c/one.txt", false}}));
        // The text group's first copy is a's, its folder shown in the form TResultsModel::ItemPath
        // gives.
        const auto* copy = tree->topLevelItem(1)->child(0);
        QCOMPARE(copy->text(1),
                 QString::fromStdString(TResultsModel::ItemPath((root / "a").native())));
        QVERIFY(!copy->text(2).isEmpty());
        QVERIFY(!copy->text(3).isEmpty());
        // Nothing is ticked after a search, yet the bin button is already enabled.
        QVERIFY(window.AddToBinButton()->isEnabled());
    }

    void keepRulesTickTheOtherCopies_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QStringList>("kept");
        // Oldest keeps p/big.dat (2 hours) over q (1 hour) and a/one.txt (3 hours) over b and c;
        // newest keeps the others.
        QTest::newRow("oldest") << "oldest" << QStringList{"p/big.dat", "a/one.txt"};
        QTest::newRow("newest") << "newest" << QStringList{"q/big.dat", "c/one.txt"};
        // A group without a copy in the folder keeps all its copies.
        QTest::newRow("in folder b")
            << "b" << QStringList{"p/big.dat", "q/big.dat", "b/one copy.txt"};
        // An empty answer from the chooser chooses no folder, so nothing is ticked.
        QTest::newRow("no folder chosen")
            << ""
            << QStringList{"p/big.dat", "q/big.dat", "a/one.txt", "b/one copy.txt", "c/one.txt"};
    }

    void keepRulesTickTheOtherCopies() {
        QFETCH(QString, rule);
        QFETCH(QStringList, kept);
        ScratchFolder scratch;
        const auto root = MakeTree(scratch);
        TFakeBin bin;
        TfmDuplicates window(root.native(), bin.Hooks());
        SearchToTheEnd(window);
        if (rule == "oldest") {
            window.KeepOldestButton()->click();
        } else if (rule == "newest") {
            window.KeepNewestButton()->click();
        } else {
            window.SetFolderChooser([&](const TNativeString& start) {
                // Asked from the folder searched.
                [&] { QCOMPARE(start, root.native()); }();
                return rule.isEmpty() ? TNativeString() : (root / rule.toStdString()).native();
            });
            window.KeepInFolderButton()->click();
        }
        for (const int group : {0, 1}) {
            for (const auto& [copy, ticked] : Ticks(window, group)) {
                // Every copy must be ticked exactly when its rule does not keep it.
                QVERIFY2(ticked != kept.contains(copy), qPrintable(copy));
            }
        }
    }

    void binTakesMarkedCopiesButNeverTheLastOfAGroup() {
        ScratchFolder scratch;
        const auto root = MakeTree(scratch);
        TFakeBin bin;
        // Collected on the results page before the search.
        bin.Held.insert((root / "p" / "big.dat").native());
        TfmDuplicates window(root.native(), bin.Hooks());
        SearchToTheEnd(window);
        auto* tree = window.GroupTree();
        // Group 0 is the big file's, and its first copy is p's, held before the search, so it
        // shows ticked and the user cannot change it.
        const auto* held = tree->topLevelItem(0)->child(0);
        QCOMPARE(held->checkState(0), Qt::Checked);
        QVERIFY(!(held->flags() & Qt::ItemIsUserCheckable));

        // Every copy of the text ticked by hand: refused, nothing handed over.
        for (int copy = 0; copy < 3; ++copy) {
            tree->topLevelItem(1)->child(copy)->setCheckState(0, Qt::Checked);
        }
        window.AddToBinButton()->click();
        // Adding would leave the text with no copy outside the bin, so the refusal shows and the
        // bin keeps only p.
        QVERIFY(window.RefusalText()->isVisibleTo(&window));
        QCOMPARE(bin.Held.size(), std::size_t{1});

        // Keeping the oldest would take the other big file, the bin holding the oldest.
        window.KeepOldestButton()->click();
        // Using a keep rule hides an earlier refusal.
        QVERIFY(!window.RefusalText()->isVisibleTo(&window));
        // Keep oldest ticks q/big.dat besides b and c; with p already held that would put both big
        // files in the bin.
        window.AddToBinButton()->click();
        QVERIFY(window.RefusalText()->isVisibleTo(&window));
        QCOMPARE(bin.Held.size(), std::size_t{1});

        // The big file's other copy left alone, the two newer texts go.
        tree->topLevelItem(0)->child(1)->setCheckState(0, Qt::Unchecked);
        // Only b and c are ticked now, leaving a, so the refusal goes and both join p in the bin.
        window.AddToBinButton()->click();
        QVERIFY(!window.RefusalText()->isVisibleTo(&window));
        QCOMPARE(bin.Held, (std::set<TNativeString>{(root / "p" / "big.dat").native(),
                                                    (root / "b" / "one copy.txt").native(),
                                                    (root / "c" / "one.txt").native()}));
        // What went is shown as in the bin; the copy kept cannot now join it.
        QVERIFY(!(tree->topLevelItem(1)->child(1)->flags() & Qt::ItemIsUserCheckable));
        // a is now the text's only copy outside the bin, so adding it is refused and the bin stays
        // at three.
        tree->topLevelItem(1)->child(0)->setCheckState(0, Qt::Checked);
        window.AddToBinButton()->click();
        QVERIFY(window.RefusalText()->isVisibleTo(&window));
        QCOMPARE(bin.Held.size(), std::size_t{3});
    }

    void progressShowsUntilCancelStopsTheSearch() {
        ScratchFolder scratch;
        const auto root = MakeTree(scratch);
        TFakeBin bin;
        TfmDuplicates window(root.native(), bin.Hooks());
        // Reading waits until the test lets it go (or long past any test's patience).
        std::atomic<bool> release{false};
        // The hook runs as a file is opened for reading and blocks it for up to 10000
        // one-millisecond waits, about ten seconds, so the status stays at its first progress.
        window.SetOpenHook([&release](const fs::path&) {
            for (int wait = 0; wait < 10000 && !release.load(); ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        window.show();
        window.Start();
        // Progress counts files read of files found and bytes read of bytes; with the hook
        // blocking, both read counts stay 0.
        const QRegularExpression progress(QStringLiteral("^0 of [1-9]\\d* files, 0 B of .* read$"));
        QTRY_VERIFY2(progress.match(window.StatusText()->text()).hasMatch(),
                     qPrintable(window.StatusText()->text()));
        QVERIFY(window.CancelButton()->isVisible());
        // Cancel comes before the release, so the search cannot finish and report first.
        window.CancelButton()->click();
        release = true;
        // Releasing the blocked read lets the stopped search end.
        QTRY_VERIFY(!window.Searching());
        QCOMPARE(window.StatusText()->text(), QStringLiteral("The search was stopped."));
        QVERIFY(!window.Report().has_value());
        QCOMPARE(window.GroupTree()->topLevelItemCount(), 0);
        QVERIFY(!window.AddToBinButton()->isEnabled());
    }

    void aFolderThatCannotBeReadSaysSo() {
        ScratchFolder scratch;
        TFakeBin bin;
        // This folder is never created.
        TfmDuplicates window((scratch.Path() / "missing").native(), bin.Hooks());
        window.show();
        window.Start();
        QTRY_VERIFY(!window.Searching());
        QVERIFY(!window.Report().has_value());
        QVERIFY(window.StatusText()->text().contains(QStringLiteral("cannot be read")));
        QVERIFY(!window.AddToBinButton()->isEnabled());
    }
};

} // namespace korvane

KORVANE_QTEST_MAIN(korvane::DuplicatesWindowTest)
#include "DuplicatesWindowTest.moc"
