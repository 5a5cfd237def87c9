/*
 * Drives the drives page widget, TfrDrivesFrame, through its public controls the way a user would,
 * and checks the entries, menus, dialogs, results messages and saved settings it produces.
 * MakePage builds a shown page from fake drive records made by Drive, with a folder chooser that
 * hands over a fixed list so no file dialog opens. TShowResultsListener catches the message the
 * page sends when a result is to be viewed. Real scans run over ScratchFolder trees in the
 * background, so tests wait for their end with the QTRY_ macros. Several tests save through
 * AppSettings and reload the settings file, and some put back or remove what they changed.
 */
#include "gui/drives/DrivesFrame.h"

#include "app/AppMessages.h"
#include "app/AppSettings.h"
#include "gui/base/AppDialog.h"
#include "gui/base/ButtonKeys.h"
#include "gui/drives/DriveListItem.h"
#include "platform/PathForms.h"
#include "scan/Scanner.h"
#include "support/QtTestMain.h"
#include "support/ScratchFolder.h"
#include "system/SmBios.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvane {

namespace {

// Nothing is reserved unless used is given: then used and free add up to less than the total.
TDriveInfo Drive(std::string path, std::string status, std::int64_t total, std::int64_t free,
                 std::int64_t used = -1) {
    // Every record is a fixed SSD with the same details and model; only the path, status and space
    // figures vary. For Drive("/d", "", 1000, 100, 700) used is 700 and free is 100, so 200 bytes
    // are neither; with used left at -1, Drive("/b", "", 1000, 150) gets 850 used.
    TDriveInfo drive;
    drive.Path = path;
    drive.Caption = "(" + path + ")";
    drive.Details = "Fixed SSD";
    drive.Model = "Model X";
    drive.Status = ReportedHealth(std::move(status));
    drive.TotalSpace = total;
    drive.UsedSpace = used < 0 ? total - free : used;
    drive.FreeSpace = free;
    drive.SSD = true;
    return drive;
}

// A page with the given drives and folders the chooser hands over, without the background
// reader of the system summary.
std::unique_ptr<TfrDrivesFrame> MakePage(std::vector<TDriveInfo> drives, QStringList folders = {}) {
    // The page has no parent, so the unique_ptr alone owns it and destroys it when the test ends.
    auto page = std::make_unique<TfrDrivesFrame>(TfrDrivesFrame::TOptions{std::move(drives), false},
                                                 nullptr);
    // The chooser writes the fixed list into chosen and reports false when that list is empty.
    // Each click of the Scan folder button hands over the same list again, which later tests use
    // to check that repeated paths are not added twice.
    page->SetFolderChooser([folders](const QString&, QStringList& chosen) {
        chosen = folders;
        return !chosen.isEmpty();
    });
    // The page is sized and shown before any folder is added, so visibility checks and scrolling
    // in the list run on a real window.
    page->resize(840, 520);
    page->show();
    // The button is clicked only when there are folders, so the chooser is asked once and the
    // returned page already lists them after the drives.
    if (!folders.isEmpty()) {
        page->ScanFolderButton()->click();
    }
    return page;
}

// Turns a filesystem path into the QString form that chooser lists, captions and detail lines are
// compared with, using the path's narrow string.
QString Native(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Subscribes to TShowResultsMessage while it lives.
class TShowResultsListener {
public:
    // Holds the value of the last message received. It is declared before FSubscription, so it is
    // constructed before the handler that writes it is registered.
    std::optional<TResultToShow> Received;

private:
    // Subscribing in the member initializer ties the subscription to the listener's lifetime. Each
    // test makes its listener just before the action it watches, so only messages from that action
    // are caught.
    TSubscription FSubscription = DefaultMessageManager().Subscribe<TShowResultsMessage>(
        [this](const TShowResultsMessage& message) { Received = message.Value(); });
};

} // namespace

// QtTest runs each private slot below as one test, in the order declared.
class DrivesFrameTest : public QObject {
    Q_OBJECT
private slots:
    void scanThenViewSendsTheResultsMessage();
    void aScanCountedOtherwiseIsOutOfDate();
    void cancelReturnsTheItemToReady();
    void aFolderThatCannotBeEnteredReturnsToReady();
    void twoScansKeepTheSizeControlDisabled();
    void popupMenuEnablingRules();
    void restartAsAdministratorIsOfferedWhereItMakesScansFast();
    void withoutAFileManagerOpenAndInfoSaySo();
    void foldersAreListedOnceInTheSystemsLetterCase();
    void aFolderReachedThroughALinkIsRefusedWithItsReason();
    void addedFoldersShowTheirNamesAndOutliveThePage();
    void sizeOnDiskReachesTheScanAndOutlivesThePage();
    void aNewFolderBelowTheFoldIsScrolledIntoView();
    void driveFiguresAreReadAgainWhenThePageReturns();
    void badgeColours();
    void usedSpaceBarColours();
    void systemSummaryShowsTheFirmwareRecord();
    void sizeLimitCallout();
    void aSavedScanOpensOnTheResultsPage();
    void theKeysWorkTheEntriesAndTheCallout();
    void theBarsTipGivesTheDrivesFiguresToTheByte();
    void aFinishedScansSummaryOutlivesThePage();
};

// The saved scan counts by the measure the page is set to, as a live scan would: a.jpg holds
// 3,000,000 bytes in 3,002,368 on the disk, the other files lie below the size limit.
void DrivesFrameTest::aSavedScanOpensOnTheResultsPage() {
    // Without the fixture the page would show its error dialog and wait there.
    QVERIFY2(qEnvironmentVariableIsSet("KORVANE_SOURCE_DIR"),
             "KORVANE_SOURCE_DIR names the source tree, as ctest sets it");
    const auto fixture = qEnvironmentVariable("KORVANE_SOURCE_DIR") +
                         QStringLiteral("/tests/data/savedscans/gdu-style.json");
    // Each row sets the measure box and names the measure and root total the loaded scan must
    // report: 3,000,000 bytes by length, and 3,002,368 when size on disk is on.
    const struct {
        bool SizeOnDisk;
        platform::TSizeMeasure Measure;
        std::int64_t Total;
    } cases[] = {{false, platform::TSizeMeasure::Length, 3000000},
                 {true, platform::TSizeMeasure::Allocated, 3002368}};
    for (const auto& row : cases) {
        // With no drives and no folders the list starts empty, so the later ItemCount check shows
        // that opening a saved scan adds no entry.
        auto page = MakePage({});
        // The saved-scan chooser stands in for the file dialog: it names the fixture and returns
        // true, as an accepted choice.
        page->SetSavedScanChooser([&](const QString&, QString& file) {
            file = fixture;
            return true;
        });
        // Position 1 is the 65536-byte limit used elsewhere in these tests too, and the saved
        // result is expected to report that limit.
        page->FileSizeTrackBar()->setValue(1);
        page->SizeOnDiskBox()->setChecked(row.SizeOnDisk);
        // The listener is made before the click, so the message sent by opening the scan is
        // caught.
        TShowResultsListener listener;
        page->OpenSavedScanButton()->click();
        QVERIFY(listener.Received.has_value());
        const auto& saved = listener.Received->Result;
        QVERIFY(saved != nullptr);
        QVERIFY(saved->IsSaved());
        // A saved result belongs to no list entry, unlike a live scan's, which reports its entry's
        // Id.
        QCOMPARE(saved->Entry(), kNoScanEntry);
        const auto source = saved->Source();
        // Saved on Linux: on Windows the root is on no drive, "\\srv\\share".
        QCOMPARE(source.RootPath, platform::path_forms::NativeFolderKey("/srv/share"));
        QCOMPARE(saved->FileSizeLimit(), 65536);
        QCOMPARE(saved->Measure(), row.Measure);
        QCOMPARE(source.Scan->FolderSize(source.RootPath), std::optional<std::int64_t>(row.Total));
        // The list holds this machine's drives and folders only.
        QCOMPARE(page->ItemCount(), 0);
    }
    // The measure box writes its state into AppSettings, so the default is put back for the tests
    // that follow.
    AppSettings().SetSizeOnDisk(TAppSettings::kSizeOnDiskByDefault);
}

void DrivesFrameTest::scanThenViewSendsTheResultsMessage() {
    testing::ScratchFolder scratch;
    scratch.MakeFile("a/big.bin", 300000);
    scratch.MakeFile("small.txt", 100);
    // One folder is added: the scratch root, holding a/big.bin of 300000 bytes and small.txt of
    // 100 bytes.
    auto page = MakePage({}, {Native(scratch.Path())});
    QCOMPARE(page->ItemCount(), 1);
    auto* item = page->Item(0);
    QCOMPARE(item->Caption()->text(), QString::fromStdString(scratch.Path().filename().string()));
    QCOMPARE(item->ScanButton()->text(), QStringLiteral("Scan"));
    QCOMPARE(item->ScanButton()->property("gradientSet").toString(), QStringLiteral("grey"));

    // Position 1 sets the limit that the scanner is expected to report once the scan is done:
    // 65536 bytes.
    page->FileSizeTrackBar()->setValue(1);
    // The click starts the scan at once, so the status already reads in progress on the next line.
    // The end arrives later from the background, hence QTRY_COMPARE.
    item->ScanButton()->click();
    QCOMPARE(item->Entry().Status(), TScanItemStatus::isScanInProgress);
    QVERIFY(item->CancelButton()->isVisibleTo(item));
    QVERIFY(item->BarText()->text().startsWith(QStringLiteral("Scanning...")));
    QTRY_COMPARE(item->Entry().Status(), TScanItemStatus::isScanDone);
    QCOMPARE(item->ScanButton()->text(), QStringLiteral("View"));
    QCOMPARE(item->ScanButton()->property("gradientSet").toString(), QStringLiteral("blue"));
    QVERIFY(item->Detail()->text().contains(QStringLiteral("Scanned in ")));
    QCOMPARE(item->Session().Scanner()->FileSizeLimit(), 65536);

    // On a done entry the same button views the result instead of scanning. The message carries a
    // result equal to the entry's Result(), with OutOfDate false.
    TShowResultsListener listener;
    item->ScanButton()->click();
    QVERIFY(listener.Received.has_value());
    QCOMPARE(listener.Received->Result, item->Entry().Result());
    QCOMPARE(listener.Received->Result->Entry(), item->Entry().Id());
    QVERIFY(!listener.Received->Result->IsSaved());
    QVERIFY(!listener.Received->OutOfDate);

    // A rescan asked for by the entry's identity makes a new result; the one handed out stays
    // readable. Once done, it goes back to the results page, which asked for it.
    const auto first = listener.Received->Result;
    // No message is sent when the rescan starts, only when it ends. That is why Received is
    // emptied here, checked as empty, and then waited for.
    listener.Received.reset();
    page->ScanItem(item->Entry().Id());
    QCOMPARE(item->Entry().Status(), TScanItemStatus::isScanInProgress);
    // The first result is read while the rescan runs and still counts both files: big.bin and
    // small.txt make 2.
    QCOMPARE(first->Counts().Files, 2);
    QVERIFY(!listener.Received.has_value());
    QTRY_COMPARE(item->Entry().Status(), TScanItemStatus::isScanDone);
    QTRY_VERIFY(listener.Received.has_value());
    QVERIFY(listener.Received->Result != first);
    QCOMPARE(listener.Received->Result, item->Entry().Result());
}

// A scan counted by another measure or size limit than the page's now says so; its button
// rescans, and its menu still shows it.
void DrivesFrameTest::aScanCountedOtherwiseIsOutOfDate() {
    testing::ScratchFolder scratch;
    scratch.MakeFile("f.bin", 100);
    auto page = MakePage({}, {Native(scratch.Path())});
    auto* item = page->Item(0);
    // Size on disk off and the limit off (position 0) are the settings this scan is counted by;
    // both changes below are measured against them.
    page->SizeOnDiskBox()->setChecked(false);
    page->FileSizeTrackBar()->setValue(0);
    item->ScanButton()->click();
    QTRY_COMPARE(item->Entry().Status(), TScanItemStatus::isScanDone);
    QVERIFY(!item->OutOfDate());

    // Each row changes one setting and then puts it back: position 3 against 0 for the limit, and
    // the box on against off for the measure.
    const struct {
        const char* Name;
        std::function<void(bool)> Change;
    } changes[] = {
        {"size limit", [&](bool on) { page->FileSizeTrackBar()->setValue(on ? 3 : 0); }},
        {"measure", [&](bool on) { page->SizeOnDiskBox()->setChecked(on); }},
    };
    for (const auto& change : changes) {
        // The scan's result is kept, as the menu's View shows below. Only the button label turns
        // to Rescan and the detail line gains Out of date.
        change.Change(true);
        QVERIFY2(item->OutOfDate(), change.Name);
        QCOMPARE(item->ScanButton()->text(), QStringLiteral("Rescan"));
        QVERIFY(item->Detail()->text().endsWith(QStringLiteral("Out of date")));

        TShowResultsListener listener;
        // The popup button opens the page's shared DrivePopupMenu for this entry. Hiding it after
        // each trigger leaves no menu open for the next click.
        item->PopupButton()->click();
        QVERIFY(page->ViewAction()->isEnabled());
        page->ViewAction()->trigger();
        page->DrivePopupMenu()->hide();
        QVERIFY(listener.Received.has_value());
        QVERIFY(listener.Received->OutOfDate);
        QCOMPARE(listener.Received->Result, item->Entry().Result());

        // Putting the setting back makes the same result current again, without a new scan.
        change.Change(false);
        QVERIFY2(!item->OutOfDate(), change.Name);
        QCOMPARE(item->ScanButton()->text(), QStringLiteral("View"));
    }

    // Now the limit differs, so the button rescans. No message goes out, and the entry gets a new
    // scanner that reports position 3's limit, 1048576 bytes.
    page->FileSizeTrackBar()->setValue(3);
    const auto before = item->Session().Scanner();
    TShowResultsListener listener;
    item->ScanButton()->click();
    QVERIFY(!listener.Received.has_value());
    QVERIFY(item->Session().Scanner() != before);
    QTRY_COMPARE(item->Entry().Status(), TScanItemStatus::isScanDone);
    QCOMPARE(item->Session().Scanner()->FileSizeLimit(), 1048576);
    QCOMPARE(item->ScanButton()->text(), QStringLiteral("View"));
}

void DrivesFrameTest::cancelReturnsTheItemToReady() {
    testing::ScratchFolder scratch;
    scratch.MakeFile("f.bin", 10);
    auto page = MakePage({}, {Native(scratch.Path())});
    auto* item = page->Item(0);
    item->ScanButton()->click();
    // The test keeps its own handle to the scanner, because after the cancel the entry's
    // Session().Scanner() is null and the test still has to wait for the walk to end.
    const auto scanner = item->Session().Scanner();
    QVERIFY(scanner != nullptr);
    item->CancelButton()->click();
    QCOMPARE(item->Entry().Status(), TScanItemStatus::isReadyForScan);
    QVERIFY(item->Session().Scanner() == nullptr);
    // With no scan left running, the size control is enabled again at once.
    QVERIFY(page->FileSizeControl()->isEnabled());
    // Even a walk that ended before the stop does not come back as done: once the walk has
    // ended, the page's progress timer looks at the item twice more, and it stays as it is.
    scanner->Wait();
    // The progress timer is found as the only active repeating timer that is a direct child of the
    // page; single-shot timers are left out.
    QList<QTimer*> progress;
    for (auto* timer : page->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (timer->isActive() && !timer->isSingleShot()) {
            progress << timer;
        }
    }
    QCOMPARE(progress.size(), 1);
    // Two ticks after the walk ended give any late progress check time to run. The entry must
    // still read ready, with a Scan label.
    QSignalSpy ticks(progress[0], &QTimer::timeout);
    QTRY_VERIFY(ticks.count() >= 2);
    QCOMPARE(item->Entry().Status(), TScanItemStatus::isReadyForScan);
    QCOMPARE(item->ScanButton()->text(), QStringLiteral("Scan"));
}

void DrivesFrameTest::aFolderThatCannotBeEnteredReturnsToReady() {
    testing::ScratchFolder scratch;
    // The folder is made so that it can be added, then removed before the scan. The scan therefore
    // starts and then fails to enter it.
    const auto folder = scratch.MakeFolder("gone");
    auto page = MakePage({}, {Native(folder)});
    std::filesystem::remove(folder);
    auto* item = page->Item(0);
    item->ScanButton()->click();
    QCOMPARE(item->Entry().Status(), TScanItemStatus::isScanInProgress);
    QVERIFY(!page->FileSizeControl()->isEnabled());
    // A failed scan ends in ready, not done. The session records ssFailed and drops its scanner,
    // the detail gets no Scanned in line, and the size control is enabled again.
    QTRY_COMPARE(item->Entry().Status(), TScanItemStatus::isReadyForScan);
    QCOMPARE(item->Session().State(), TScanState::ssFailed);
    QVERIFY(item->Session().Scanner() == nullptr);
    QCOMPARE(item->ScanButton()->text(), QStringLiteral("Scan"));
    QVERIFY(!item->Detail()->text().contains(QStringLiteral("Scanned in ")));
    QVERIFY(page->FileSizeControl()->isEnabled());
}

void DrivesFrameTest::twoScansKeepTheSizeControlDisabled() {
    testing::ScratchFolder one;
    testing::ScratchFolder two;
    one.MakeFile("x.bin", 10);
    two.MakeFile("y.bin", 10);
    // Each folder gets its own scanner. The size control stays disabled while either scan runs and
    // is enabled only once the second one ends.
    auto page = MakePage({}, {Native(one.Path()), Native(two.Path())});
    QCOMPARE(page->ItemCount(), 2);
    QVERIFY(page->FileSizeControl()->isEnabled());
    page->Item(0)->ScanButton()->click();
    page->Item(1)->ScanButton()->click();
    QVERIFY(page->Item(0)->Session().Scanner() != page->Item(1)->Session().Scanner());
    QVERIFY(!page->FileSizeControl()->isEnabled());
    page->Item(0)->CancelButton()->click();
    QVERIFY(!page->FileSizeControl()->isEnabled());
    QTRY_COMPARE(page->Item(1)->Entry().Status(), TScanItemStatus::isScanDone);
    QVERIFY(page->FileSizeControl()->isEnabled());
}

void DrivesFrameTest::popupMenuEnablingRules() {
    testing::ScratchFolder scratch;
    // Item 0 is the drive and item 1 the folder, because drives are listed before added folders.
    auto page = MakePage({Drive("/", "OK", 1000, 500)}, {Native(scratch.Path())});
    QCOMPARE(page->ItemCount(), 2);
    auto* drive = page->Item(0);
    auto* folder = page->Item(1);

    // Before any scan, Rescan is off on both entries, and Remove is offered only on the folder.
    drive->PopupButton()->click();
    QVERIFY(!page->RescanAction()->isEnabled());
    QVERIFY(!page->RemoveAction()->isEnabled());
    page->DrivePopupMenu()->hide();

    folder->PopupButton()->click();
    QVERIFY(!page->RescanAction()->isEnabled());
    QVERIFY(page->RemoveAction()->isEnabled());
    page->DrivePopupMenu()->hide();

    folder->ScanButton()->click();
    QTRY_COMPARE(folder->Entry().Status(), TScanItemStatus::isScanDone);
    folder->PopupButton()->click();
    QVERIFY(page->RescanAction()->isEnabled());
    // Rescan from the menu starts the scan at once, as the Scan button does.
    page->RescanAction()->trigger();
    QCOMPARE(folder->Entry().Status(), TScanItemStatus::isScanInProgress);
    QTRY_COMPARE(folder->Entry().Status(), TScanItemStatus::isScanDone);

    folder->PopupButton()->click();
    page->RemoveAction()->trigger();
    // Removing the folder lets the chooser's same path be added again by the next click, so the
    // list is back to 2.
    QCOMPARE(page->ItemCount(), 1);
    // Once removed, the folder can be added again.
    page->ScanFolderButton()->click();
    QCOMPARE(page->ItemCount(), 2);
}

// The entry whose scans an elevated program would read from the volume's table offers the
// restart; a declined prompt changes nothing, a started program ends this one.
void DrivesFrameTest::restartAsAdministratorIsOfferedWhereItMakesScansFast() {
    testing::ScratchFolder scratch;
    auto page = MakePage({Drive("/", "OK", 1000, 500)}, {Native(scratch.Path())});
#ifndef _WIN32
    // Elevation changes nothing outside Windows.
    page->Item(0)->PopupButton()->click();
    QVERIFY(!page->RestartElevatedAction()->isVisible());
    page->DrivePopupMenu()->hide();
#endif
    std::vector<platform::TElevatedStart> outcomes = {platform::TElevatedStart::Declined,
                                                      platform::TElevatedStart::Started};
    int restarts = 0;
    int ended = 0;
    // SetElevation takes three callables. The first decides which paths offer the restart: only
    // "/", the drive entry. The second starts the elevated program and takes its outcomes from
    // outcomes in turn. The third ends this program, and each call is counted in ended.
    page->SetElevation({[](const std::filesystem::path& path) { return path == "/"; },
                        [&] { return outcomes[static_cast<std::size_t>(restarts++)]; },
                        [&] { ++ended; }});
    // The folder's path is not "/", so its menu hides the action.
    page->Item(1)->PopupButton()->click();
    QVERIFY(!page->RestartElevatedAction()->isVisible());
    page->DrivePopupMenu()->hide();

    page->Item(0)->PopupButton()->click();
    QVERIFY(page->RestartElevatedAction()->isVisible());
    QCOMPARE(page->RestartElevatedAction()->text(),
             QStringLiteral("Restart as administrator for fast scans"));
    // The first outcome is Declined: one start is tried, nothing ends, and both entries stay.
    page->RestartElevatedAction()->trigger();
    page->DrivePopupMenu()->hide();
    QCOMPARE(restarts, 1);
    QCOMPARE(ended, 0);
    QCOMPARE(page->ItemCount(), 2);

    // The second outcome is Started, so the end callable runs once.
    page->Item(0)->PopupButton()->click();
    page->RestartElevatedAction()->trigger();
    page->DrivePopupMenu()->hide();
    QCOMPARE(restarts, 2);
    QCOMPARE(ended, 1);
}

// Neither a file manager on the session bus nor a program to open the folder with: both actions
// tell the user instead of doing nothing.
void DrivesFrameTest::withoutAFileManagerOpenAndInfoSaySo() {
#ifdef _WIN32
    QSKIP("Explorer is always there");
#else
    testing::ScratchFolder scratch;
    // PATH and the bus address are saved so they can be put back once both actions have run.
    const auto path = qgetenv("PATH");
    const auto bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // PATH now holds only the empty scratch folder, so no program to open a folder is found. The
    // bus address names a socket that does not exist.
    qputenv("PATH", QByteArray::fromStdString(scratch.Path().string()));
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            "unix:path=" + QByteArray::fromStdString((scratch.Path() / "no-bus").string()));
    auto page = MakePage({Drive("/", "OK", 1000, 500)}, {});
    for (auto* action : {page->OpenAction(), page->InfoAction()}) {
        QString said;
        // The action opens a modal dialog, which runs its own event loop. A zero-time single shot
        // queued before the action runs inside that loop: it reads the label that mentions a file
        // manager and closes the dialog with its first button.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<TAppDialog*>(QApplication::activeModalWidget())) {
                for (const auto* label : dialog->findChildren<QLabel*>()) {
                    if (label->text().contains(QStringLiteral("file manager"))) {
                        said = label->text();
                    }
                }
                dialog->Buttons().front()->click();
            }
        });
        page->Item(0)->PopupButton()->click();
        action->trigger();
        page->DrivePopupMenu()->hide();
        // said stays empty if no dialog showed or if none of its labels named a file manager, so
        // the compare fails in either case.
        QCOMPARE(said, QString::fromLatin1(TAppDialog::kNoFileManager));
    }
    qputenv("PATH", path);
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
#endif
}

// "/data/A" and "/data/a" are two folders on Linux and one on Windows.
void DrivesFrameTest::foldersAreListedOnceInTheSystemsLetterCase() {
    testing::ScratchFolder scratch;
    const auto path = Native(scratch.Path() / "Data");
    const auto other = Native(scratch.Path() / "data");
    // Data and data differ only in letter case. kNativeNamesIgnoreCase decides whether they count
    // as one folder (1) or two (2).
    const int folders = platform::path_forms::kNativeNamesIgnoreCase ? 1 : 2;
    // The scratch folder's own drive, which is listed already, is not listed again as a folder.
    const auto drive = Native(scratch.Path().root_path());
    // The chosen list holds Data, data, Data with a trailing slash, and the drive's root. The
    // slash form matches Data and the root matches the drive, so only 1 or 2 folders join the one
    // drive.
    auto page = MakePage({Drive(drive.toStdString(), "", 1000, 500)},
                         {path, other, path + QStringLiteral("/"), drive});
    QCOMPARE(page->ItemCount(), 1 + folders);
    // The detail line shows the path as it was first chosen.
    QCOMPARE(page->Item(1)->Detail()->text(), path);
    if (folders == 2) {
        QCOMPARE(page->Item(2)->Detail()->text(), other);
    }
    // Choosing the same four paths again adds nothing.
    page->ScanFolderButton()->click();
    QCOMPARE(page->ItemCount(), 1 + folders);
    // Removing one leaves the other listed.
    page->Item(1)->PopupButton()->click();
    page->RemoveAction()->trigger();
    page->DrivePopupMenu()->hide();
    QCOMPARE(page->ItemCount(), folders);
    if (folders == 2) {
        QCOMPARE(page->Item(1)->Detail()->text(), other);
    }
}

// A scan never follows a link, so a folder reached through one would be an entry whose Scan does
// nothing: it is refused when chosen, with the link named, and the other folders are added.
void DrivesFrameTest::aFolderReachedThroughALinkIsRefusedWithItsReason() {
#ifdef _WIN32
    QSKIP("links are made with POSIX calls here");
#else
    testing::ScratchFolder scratch;
    // canonical resolves any link in the scratch path itself. Then "link" is the only link on the
    // way to the chosen folders, and "real" is accepted.
    const auto base = std::filesystem::canonical(scratch.Path());
    scratch.MakeFolder("real/sub");
    std::filesystem::create_directory_symlink(base / "real", base / "link");
    QString header;
    QString body;
    // The refusal dialog opens while MakePage clicks the folder button, so this single shot is
    // queued first. It records the header and the label holding paths, then closes the dialog.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<TAppDialog*>(QApplication::activeModalWidget())) {
            header = dialog->HeaderText()->text();
            for (const auto* label : dialog->findChildren<QLabel*>()) {
                if (label != dialog->HeaderText() && label->text().contains(QLatin1Char('/'))) {
                    body = label->text();
                }
            }
            dialog->Buttons().front()->click();
        }
    });
    // Three folders are chosen: link itself, real, and link/sub, which is reached through link.
    // Only real is added.
    auto page =
        MakePage({}, {Native(base / "link"), Native(base / "real"), Native(base / "link/sub")});
    QCOMPARE(page->ItemCount(), 1);
    QCOMPARE(page->Item(0)->Path(), base / "real");
    QCOMPARE(header, QStringLiteral("This folder cannot be added"));
    const auto reason =
        Native(base / "link") +
        QStringLiteral(" is a symbolic link, and a scan never follows links: add the folder it "
                       "leads to instead.");
    // Both refused paths are named, each followed on the next line by the same reason, and the two
    // are parted by a blank line. The reason for link/sub names the link, not the chosen
    // subfolder.
    QCOMPARE(body, Native(base / "link") + QStringLiteral("\n") + reason + QStringLiteral("\n\n") +
                       Native(base / "link/sub") + QStringLiteral("\n") + reason);
#endif
}

void DrivesFrameTest::addedFoldersShowTheirNamesAndOutliveThePage() {
    testing::ScratchFolder scratch;
    // The folder name holds a non-ASCII letter, to check that the caption keeps it as chosen.
    const auto pictures = Native(scratch.MakeFolder(std::filesystem::path(u8"Bilder \u00E4")));
    const auto music = Native(scratch.MakeFolder("Music"));
    const TfrDrivesFrame::TOptions options{{Drive("/", "", 1000, 500)}, false, true};
    {
        TfrDrivesFrame page(options, nullptr);
        page.SetFolderChooser([&](const QString&, QStringList& chosen) {
            // Music is chosen with a trailing slash. The caption drops the slash, but the saved
            // list keeps the path as chosen.
            chosen = {pictures, music + QStringLiteral("/")};
            return true;
        });
        page.ScanFolderButton()->click();
        QCOMPARE(page.ItemCount(), 3);
        QCOMPARE(page.Item(1)->Caption()->text(), QStringLiteral("Bilder \u00E4"));
        QCOMPARE(page.Item(2)->Caption()->text(), QStringLiteral("Music"));
    }
    // The page inside the block has been destroyed by now, yet the setting still holds both
    // folders, in the order chosen.
    QCOMPARE(AppSettings().AddedFolders(),
             (std::vector<std::string>{pictures.toStdString(), (music + "/").toStdString()}));

    // The next start reads the settings file again.
    AppSettings().SetAddedFolders({});
    AppSettings().LoadSettings();
    TfrDrivesFrame page(options, nullptr);
    QCOMPARE(page.ItemCount(), 3);
    QCOMPARE(page.Item(1)->Detail()->text(), pictures);
    QCOMPARE(page.Item(2)->Caption()->text(), QStringLiteral("Music"));
    page.Item(1)->PopupButton()->click();
    page.RemoveAction()->trigger();
    page.DrivePopupMenu()->hide();
    // Reloading after a removal checks that the change reached the settings file, not just memory.
    AppSettings().LoadSettings();
    QCOMPARE(AppSettings().AddedFolders(), (std::vector<std::string>{(music + "/").toStdString()}));
    // After the first removal, Music has moved up to item 1.
    page.Item(1)->PopupButton()->click();
    page.RemoveAction()->trigger();
    page.DrivePopupMenu()->hide();
    QVERIFY(AppSettings().AddedFolders().empty());
}

// Until the user chooses, the box shows what the system's own tools count first: on Linux what
// files occupy on the disk, as du does. The choice reaches the scan and outlives the page.
void DrivesFrameTest::sizeOnDiskReachesTheScanAndOutlivesThePage() {
#ifdef _WIN32
    const bool systemDefault = false;
#else
    const bool systemDefault = true;
#endif
    const auto measure = [](bool sizeOnDisk) {
        return sizeOnDisk ? platform::TSizeMeasure::Allocated : platform::TSizeMeasure::Length;
    };
    testing::ScratchFolder scratch;
    const auto folder = Native(scratch.MakeFolder("data"));
    const TfrDrivesFrame::TOptions options{{}, false, true};
    // Without a settings file the box falls back to the system default, which is checked first.
    std::filesystem::remove(TAppSettings::SettingsFileName());
    AppSettings().LoadSettings();
    {
        TfrDrivesFrame page(options, nullptr);
        QCOMPARE(page.SizeOnDiskBox()->isChecked(), systemDefault);
        page.SetFolderChooser([&](const QString&, QStringList& chosen) {
            chosen = {folder};
            return true;
        });
        page.ScanFolderButton()->click();
        auto* item = page.Item(page.ItemCount() - 1);
        item->ScanButton()->click();
        QTRY_COMPARE(item->Entry().Status(), TScanItemStatus::isScanDone);
        // The scan counts by the box's state: Allocated when it is on, Length when it is off.
        QCOMPARE(item->Session().Scanner()->Measure(), measure(systemDefault));
        // Flipping the box and rescanning gives the new scanner the other measure.
        page.SizeOnDiskBox()->setChecked(!systemDefault);
        item->PopupButton()->click();
        page.RescanAction()->trigger();
        page.DrivePopupMenu()->hide();
        QTRY_COMPARE(item->Entry().Status(), TScanItemStatus::isScanDone);
        QCOMPARE(item->Session().Scanner()->Measure(), measure(!systemDefault));
    }
    // Writing the default into memory and then reloading shows that the flipped choice had already
    // been saved to the file.
    AppSettings().SetSizeOnDisk(systemDefault);
    AppSettings().LoadSettings();
    QCOMPARE(AppSettings().SizeOnDisk(), !systemDefault);
    TfrDrivesFrame page(options, nullptr);
    QCOMPARE(page.SizeOnDiskBox()->isChecked(), !systemDefault);
    // Setting the box back saves at once, as the reload shows, and leaves the setting at the
    // system default again.
    page.SizeOnDiskBox()->setChecked(systemDefault);
    AppSettings().LoadSettings();
    QCOMPARE(AppSettings().SizeOnDisk(), systemDefault);
    // The folder added above is removed from the saved list.
    page.Item(page.ItemCount() - 1)->PopupButton()->click();
    page.RemoveAction()->trigger();
    page.DrivePopupMenu()->hide();
}

void DrivesFrameTest::aNewFolderBelowTheFoldIsScrolledIntoView() {
    testing::ScratchFolder scratch;
    QStringList folders;
    // Twelve folders follow one drive, making 13 entries; the last one, item 12, is the one
    // expected to be scrolled into view.
    for (int i = 0; i < 12; ++i) {
        folders.append(Native(scratch.Path() / ("f" + std::to_string(i))));
    }
    auto page = MakePage({Drive("/", "", 1000, 500)}, folders);
    QCOMPARE(page->ItemCount(), 13);
    auto* list = page->findChild<QListWidget*>(QStringLiteral("DriveList"));
    QVERIFY(list != nullptr);
    // The scroll may come after the item is added, so the check waits until item 12's rectangle
    // lies inside the viewport.
    QTRY_VERIFY(list->viewport()->rect().contains(list->visualItemRect(list->item(12))));
}

// Coming back to the page, after a deletion for one, shows the drive's figures as they are now.
void DrivesFrameTest::driveFiguresAreReadAgainWhenThePageReturns() {
    testing::ScratchFolder scratch;
    // The record points at the scratch folder's drive with invented figures, 1000 total and 500
    // free, which the real drive's figures differ from.
    auto page = MakePage({Drive(scratch.Path().string(), "", 1000, 500)});
    const auto before = page->Item(0)->Entry().Drive();
    // Hiding and showing the page makes it read the drive's figures again. They may arrive after
    // show returns, hence QTRY_VERIFY.
    page->hide();
    page->show();
    QTRY_VERIFY(page->Item(0)->Entry().Drive()->TotalSpace != 1000);
    // after is a separate record from before, because before still holds 1000. The page therefore
    // replaces the record instead of changing it in place.
    const auto after = page->Item(0)->Entry().Drive();
    QVERIFY(after->UsedSpace != 500);
    QVERIFY(after->UsedSpace + after->FreeSpace <= after->TotalSpace);
    // What the results page was handed keeps the figures it was shown with.
    QCOMPARE(before->TotalSpace, 1000);
}

void DrivesFrameTest::badgeColours() {
    testing::ScratchFolder scratch;
    // There are five drives, one per status, and then the scratch folder as the sixth entry.
    auto page = MakePage({Drive("/a", "OK", 1000, 500), Drive("/b", "Error", 1000, 500),
                          Drive("/c", "Degraded", 1000, 500), Drive("/d", "Pred Fail", 1000, 500),
                          Drive("/e", "", 1000, 500)},
                         {Native(scratch.Path())});
    struct TExpected {
        bool Visible;
        QRgb Fill;
        QRgb Stroke;
    };
    // Degraded and Pred Fail share one colour pair. An empty status and the folder show no badge.
    const TExpected expected[] = {{true, 0xFF008000, 0xFF90EE90},
                                  {true, 0xFF8B0000, 0xFFFFB6C1},
                                  {true, 0xFFB8860B, 0xFFFFD700},
                                  {true, 0xFFB8860B, 0xFFFFD700},
                                  {false, 0, 0},
                                  {false, 0, 0}};
    QCOMPARE(page->ItemCount(), 6);
    for (int row = 0; row < 6; ++row) {
        auto* badge = page->Item(row)->Badge();
        QCOMPARE(badge->isVisibleTo(page.get()), expected[row].Visible);
        if (expected[row].Visible) {
            QCOMPARE(badge->Fill().rgba(), expected[row].Fill);
            QCOMPARE(badge->Stroke().rgba(), expected[row].Stroke);
            QCOMPARE(badge->toolTip(),
                     QStringLiteral("The drive status reported by the operating system"));
        }
    }
    // The badge text is the reported status itself.
    QCOMPARE(page->Item(0)->Badge()->Text(), QStringLiteral("OK"));
}

void DrivesFrameTest::usedSpaceBarColours() {
    // The last drive keeps 200 B for root: 700 B used of the 800 B the user has is 87.5 %, shown
    // as df shows it, 88 %, not as the 90 % of the whole drive that is not free.
    auto page = MakePage({Drive("/a", "", 1000, 500), Drive("/b", "", 1000, 150),
                          Drive("/c", "", 1000, 50), Drive("/d", "", 1000, 100, 700)});
    struct TExpected {
        QRgb From;
        QRgb To;
        QString TextColor;
    };
    // /d, at 0.88, is expected in the same colours as /b, at 0.85.
    const TExpected expected[] = {{0xFF008000, 0xFF00FF00, QStringLiteral("#ff939393")},
                                  {0xFFFF8C00, 0xFFFFD700, QStringLiteral("#ffff8c00")},
                                  {0xFF8B0000, 0xFFFF0000, QStringLiteral("#ffff0000")},
                                  {0xFFFF8C00, 0xFFFFD700, QStringLiteral("#ffff8c00")}};
    // The used fractions come from the figures: 500/1000 = 0.5, 850/1000 = 0.85, 950/1000 = 0.95,
    // and for /d 700/(700+100) = 0.875, which the page shows as 0.88.
    const double used[] = {0.5, 0.85, 0.95, 0.88};
    for (int row = 0; row < 4; ++row) {
        auto* item = page->Item(row);
        QCOMPARE(item->Bar()->From().rgba(), expected[row].From);
        QCOMPARE(item->Bar()->To().rgba(), expected[row].To);
        QVERIFY(item->BarText()->styleSheet().contains(expected[row].TextColor));
        const auto [first, last] = item->Bar()->FilledRange();
        QCOMPARE(first, 0);
        // The bar is filled from pixel 0 to the fraction of its width, rounded to the nearest
        // pixel: a bar 200 pixels wide would end at 176 for /d.
        QCOMPARE(last, static_cast<int>(std::nearbyint(used[row] * item->Bar()->width())));
    }
    // The bar text gives used space: 850 B for /b, and 700 B for /d rather than the 900 B that are
    // not free.
    QCOMPARE(page->Item(1)->BarText()->text(), QStringLiteral("850 B"));
    QCOMPARE(page->Item(3)->BarText()->text(), QStringLiteral("700 B"));
}

void DrivesFrameTest::systemSummaryShowsTheFirmwareRecord() {
    auto page = MakePage({});
    // The summary starts hidden, because MakePage builds the page without its background reader
    // and nothing has been shown yet.
    QVERIFY(!page->SysInfoContent()->isVisibleTo(page.get()));
    TSmBiosInfo info;
    info.Valid = true;
    info.IsLaptop = true;
    // The maker and product from the firmware records form the title's last line, with the maker's
    // name shortened.
    info.SysInfos = {{"basemanufacturer", "Hewlett-Packard"}, {"baseproduct", "8470p"}};
    info.Processors.CPUs = {{"Intel", "Core i5-3320M", 2600}};
    info.Memory.TotalMem = 8192;
    info.Memory.MaxMem = 16384;
    page->ShowSystemSummary(info);
    QVERIFY(page->SysInfoContent()->isVisibleTo(page.get()));
    QVERIFY(page->ShowsLaptop());
    QVERIFY(page->TitleText()->text().endsWith(QStringLiteral("\nHP 8470p")));
    // There are three summary lines. The test checks the processor on the second and the memory,
    // in MB, on the third.
    const auto lines = page->SummaryText()->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1], QStringLiteral("Core i5-3320M"));
    QCOMPARE(lines[2], QStringLiteral("8192 MB RAM expandable to 16384 MB"));

    // An empty record hides the summary again.
    page->ShowSystemSummary(TSmBiosInfo{});
    QVERIFY(!page->SysInfoContent()->isVisibleTo(page.get()));
}

void DrivesFrameTest::sizeLimitCallout() {
    auto page = MakePage({});
    // The callout starts closed. The settings button toggles it, along with the button's opacity:
    // 1.0 while the callout is open and 0.7 when it is closed.
    QVERIFY(!page->SettingsCallout()->isVisible());
    page->SettingsButton()->click();
    QVERIFY(page->SettingsCallout()->isVisible());
    auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(page->SettingsButton()->graphicsEffect());
    QVERIFY(opacity != nullptr);
    QCOMPARE(opacity->opacity(), 1.0);
    QVERIFY(page->FileSizeText()->text().contains(QStringLiteral("Min file size limit:")));
    // Position 0 means no limit: the text reads OFF and GetFileSizeLimit returns 0.
    QVERIFY(page->FileSizeText()->text().contains(QStringLiteral("#aaaaaa\">OFF<")));
    QCOMPARE(page->GetFileSizeLimit(), 0);
    // Position 5 is 134217728 bytes, that is 128 × 1048576. It is shown as Huge (&gt;128Mb), with
    // the > escaped for rich text.
    page->FileSizeTrackBar()->setValue(5);
    QVERIFY(page->FileSizeText()->text().contains(QStringLiteral("#ff0000\">Huge (&gt;128Mb)<")));
    QCOMPARE(page->GetFileSizeLimit(), 134217728);
    page->SettingsButton()->click();
    QVERIFY(!page->SettingsCallout()->isVisible());
    QCOMPARE(opacity->opacity(), 0.7);
}

// The keyboard alone works the page: Return (or Enter) presses the button that has the keys, the
// keys stay on an entry while its scan runs and when it ends, and Escape closes the settings
// callout wherever the keys are on the window.
void DrivesFrameTest::theKeysWorkTheEntriesAndTheCallout() {
    // Installed on the application first, so that Return and Enter press whichever button has the
    // keys.
    PressFocusedButtonsOnReturn(*qApp);
    testing::ScratchFolder scratch;
    scratch.MakeFile("a/big.bin", 300000);
    auto page = MakePage({}, {Native(scratch.Path()), Native(scratch.Path() / "a")});
    page->activateWindow();
    // Key clicks and focus need an active window, so the test waits for one.
    QVERIFY(QTest::qWaitForWindowActive(page.get()));
    auto* item = page->Item(0);
    item->ScanButton()->setFocus();
    QTest::keyClick(item->ScanButton(), Qt::Key_Return);
    QCOMPARE(item->Entry().Status(), TScanItemStatus::isScanInProgress);
    // While the scan runs the keys move to Cancel, and they come back to the Scan button when the
    // scan ends.
    QVERIFY(item->CancelButton()->hasFocus());
    QTRY_COMPARE(item->Entry().Status(), TScanItemStatus::isScanDone);
    QVERIFY(item->ScanButton()->hasFocus());
    TShowResultsListener listener;
    // Keypad Enter views the finished scan, as a click would.
    QTest::keyClick(item->ScanButton(), Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(listener.Received.has_value());
    // Tab goes down the list: an entry's Scan, its menu button, the next entry's Scan.
    QTest::keyClick(item->ScanButton(), Qt::Key_Tab);
    QVERIFY(item->PopupButton()->hasFocus());
    QTest::keyClick(item->PopupButton(), Qt::Key_Tab);
    QVERIFY(page->Item(1)->ScanButton()->hasFocus());

    const struct {
        const char* Name;
        QWidget* KeysOn;
        // Where the keys go once the callout has closed.
        QWidget* Then;
    } places[] = {
        {"the size slider", page->FileSizeTrackBar(), page->SettingsButton()},
        {"the measure box", page->SizeOnDiskBox(), page->SettingsButton()},
        {"the settings button", page->SettingsButton(), page->SettingsButton()},
        {"an entry's button", item->ScanButton(), item->ScanButton()},
    };
    // From each place, Return on the settings button opens the callout and Escape closes it. The
    // keys end on the settings button when they were inside the callout or on that button, and
    // otherwise stay where they were.
    for (const auto& [name, keysOn, then] : places) {
        page->SettingsButton()->setFocus();
        QTest::keyClick(page->SettingsButton(), Qt::Key_Return);
        QVERIFY2(page->SettingsCallout()->isVisible(), name);
        keysOn->setFocus();
        QTest::keyClick(keysOn, Qt::Key_Escape);
        QVERIFY2(!page->SettingsCallout()->isVisible(), name);
        QVERIFY2(then->hasFocus(), name);
    }
}

// The bar's tip gives the drive's used, free and total space as df counts them (Used, Avail,
// Size): each in the unit the page shows and to the byte.
void DrivesFrameTest::theBarsTipGivesTheDrivesFiguresToTheByte() {
    // 147,500,000,000 bytes are used and 90,000,000,000 are free, out of 250,000,000,000; the
    // other 12,500,000,000 are neither.
    auto page = MakePage({Drive("/d", "", 250'000'000'000, 90'000'000'000, 147'500'000'000)});
    auto* bar = page->Item(0)->Bar();
    // A tool-tip event at the bar's centre, given in both local and global coordinates, asks the
    // bar for its tip the way hovering would.
    QHelpEvent help(QEvent::ToolTip, bar->rect().center(), bar->mapToGlobal(bar->rect().center()));
    QApplication::sendEvent(bar, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    // The units are 1024^3 bytes: 147,500,000,000 / 1,073,741,824 = 137.37, 90,000,000,000 gives
    // 83.82, and 250,000,000,000 gives 232.83. Exact byte counts are grouped by spaces.
    QCOMPARE(QToolTip::text(), QStringLiteral("Used space: 137.37 GB (147 500 000 000 bytes)\n"
                                              "Free space: 83.82 GB (90 000 000 000 bytes)\n"
                                              "Total space: 232.83 GB (250 000 000 000 bytes)"));
    // The tip is hidden so that it does not stay visible into later tests.
    QToolTip::hideText();
}

// What a finished scan found is shown on its entry in the next run, marked as from an earlier run;
// the entry offers a new scan, not a view, and once scanned again shows this run's scan alone.
// Removing the folder forgets its summary.
void DrivesFrameTest::aFinishedScansSummaryOutlivesThePage() {
    testing::ScratchFolder scratch;
    scratch.MakeFile("a/one.bin", 300000);
    scratch.MakeFile("a/b/two.bin", 5000);
    scratch.MakeFile("three.txt", 100);
    const auto folder = Native(scratch.Path());
    const TfrDrivesFrame::TOptions options{{}, false, true};
    {
        TfrDrivesFrame page(options, nullptr);
        page.SetFolderChooser([&](const QString&, QStringList& chosen) {
            chosen = {folder};
            return true;
        });
        page.ScanFolderButton()->click();
        // Counting by length makes the summary's bytes the plain file sizes: 300000 + 5000 + 100 =
        // 305100.
        page.SizeOnDiskBox()->setChecked(false);
        // A folder that has just been added has no summary, so there is no earlier-run mark.
        QVERIFY(!page.Item(0)->Detail()->text().contains(QStringLiteral("earlier run")));
        page.Item(0)->ScanButton()->click();
        QTRY_COMPARE(page.Item(0)->Entry().Status(), TScanItemStatus::isScanDone);
    }
    // Clearing the summaries in memory and then reloading shows they were written to the settings
    // file when the scan finished.
    AppSettings().ScanSummaries().Clear();
    AppSettings().LoadSettings();
    const auto summary = AppSettings().ScanSummaries().Find(scratch.Path());
    QVERIFY(summary.has_value());
    QCOMPARE(summary->Bytes, 305100);
    QCOMPARE(summary->Files, 3);
    // The folder count covers a and a/b, not the scanned root itself.
    QCOMPARE(summary->Folders, 2);
    QCOMPARE(summary->Measure, platform::TSizeMeasure::Length);

    TfrDrivesFrame page(options, nullptr);
    auto* item = page.Item(0);
    const auto detail = item->Detail()->text();
    QVERIFY2(detail.startsWith(folder + QStringLiteral("  \u00B7  Scanned in an earlier run: ")),
             qPrintable(detail));
    // 305100 bytes over 1024 is about 297.9, shown as 297 KB.
    QVERIFY2(detail.endsWith(QStringLiteral(", 297 KB, 3 files, 2 folders")), qPrintable(detail));
    QCOMPARE(item->ScanButton()->text(), QStringLiteral("Scan"));
    // The earlier summary brings no result, so Scan starts a scan and sends no message.
    QVERIFY(!item->Entry().Result());
    TShowResultsListener listener;
    item->ScanButton()->click();
    QVERIFY(!listener.Received.has_value());
    // A scan of this run, even one cancelled, ends the earlier run's word.
    item->CancelButton()->click();
    QCOMPARE(item->Entry().Status(), TScanItemStatus::isReadyForScan);
    QVERIFY(!item->Detail()->text().contains(QStringLiteral("earlier run")));
    item->ScanButton()->click();
    QTRY_COMPARE(item->Entry().Status(), TScanItemStatus::isScanDone);
    QVERIFY(!item->Detail()->text().contains(QStringLiteral("earlier run")));

    // Removing the folder also drops its summary from the settings file, as the reload shows.
    item->PopupButton()->click();
    page.RemoveAction()->trigger();
    page.DrivePopupMenu()->hide();
    AppSettings().LoadSettings();
    QVERIFY(!AppSettings().ScanSummaries().Find(scratch.Path()).has_value());
}

} // namespace korvane

// The generated meta-object code is included at the end because the Q_OBJECT class is declared in
// this source file.
KORVANE_QTEST_MAIN(korvane::DrivesFrameTest)
#include "DrivesFrameTest.moc"
