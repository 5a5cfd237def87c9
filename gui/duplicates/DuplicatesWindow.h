#pragma once

#include "base/NativeString.h"
#include "duplicates/CopyMarking.h"
#include "duplicates/DuplicateFinder.h"

#include <QDialog>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

// Where the copies the user marks go: the results page's bin.
struct TDuplicatesBin {
    // Takes a file with the bytes it counts for.
    std::function<void(const TNativeString& path, std::int64_t size)> Add;
    // Whether the bin holds the file already, so that marks and the bin together never take every
    // copy of a group.
    std::function<bool(const TNativeString& path)> Holds;
};

// The window that looks for files with equal content under one folder: it searches on a worker
// while it shows the files and bytes read of those to read, and stops on Cancel; then it lists the
// groups by wasted bytes, each copy with its folder, size, date and a check box. The keep buttons
// tick every copy but the one kept; "Add to bin" hands the ticked copies to the bin, and refuses,
// saying why, when they would take every copy of a group.
class TfmDuplicates : public QDialog {
    Q_OBJECT
public:
    // Picks the folder for "Keep the one in folder"; empty when the user gave none.
    using TFolderChooser = std::function<TNativeString(const TNativeString& start)>;

    TfmDuplicates(TNativeString folder, TDuplicatesBin bin, QWidget* parent = nullptr);
    ~TfmDuplicates() override;

    // Starts the search; the window shows it until it is done or stopped.
    void Start();
    void SetFolderChooser(TFolderChooser chooser) { FChooseFolder = std::move(chooser); }
    // Called on a reading thread with each file before it is opened (tests hold the search here).
    void SetOpenHook(TDuplicateFinder::TOpenHook hook) { FFinder.SetOpenHook(std::move(hook)); }

    bool Searching() const { return FWorker.joinable(); }
    // The search's findings once it is done; none while it runs or after it was stopped.
    const std::optional<TDuplicateReport>& Report() const { return FReport; }
    // The ticks as they are, group by group in the order shown.
    TCopyMarks Marks() const;

    // For the window's tests and the screenshots.
    QTreeWidget* GroupTree() const { return tvGroups; }
    QProgressBar* ProgressBar() const { return pbRead; }
    QLabel* StatusText() const { return txtStatus; }
    QLabel* RefusalText() const { return txtRefusal; }
    QPushButton* CancelButton() const { return btnCancel; }
    QPushButton* KeepOldestButton() const { return btnKeepOldest; }
    QPushButton* KeepNewestButton() const { return btnKeepNewest; }
    QPushButton* KeepInFolderButton() const { return btnKeepInFolder; }
    QPushButton* AddToBinButton() const { return btnAddToBin; }

protected:
    void reject() override;

private:
    void PollSearch();
    void SearchEnded();
    void ShowProgress(const TDuplicateProgress& progress);
    void ShowGroups();
    void ApplyMarks(const TCopyMarks& marks);
    void MarkRule(TKeepRule rule);
    void KeepInFolder();
    void ShowMarked();
    void AddToBin();
    void StopSearch();
    QTreeWidgetItem* CopyItem(int group, int copy) const;

    TNativeString FFolder;
    TDuplicatesBin FBin;
    TFolderChooser FChooseFolder;
    TDuplicateFinder FFinder;
    std::thread FWorker;
    std::atomic<bool> FStop{false};
    // Set by the worker once its result is written; the release makes the result visible.
    std::atomic<bool> FDone{false};
    std::optional<TDuplicateReport> FFound;
    bool FFailed = false;
    std::optional<TDuplicateReport> FReport;
    // Copies already handed to the bin, group by group.
    TCopyMarks FInBin;

    QLabel* txtFolder = nullptr;
    QProgressBar* pbRead = nullptr;
    QLabel* txtStatus = nullptr;
    QTreeWidget* tvGroups = nullptr;
    QLabel* txtMarked = nullptr;
    QLabel* txtRefusal = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnKeepOldest = nullptr;
    QPushButton* btnKeepNewest = nullptr;
    QPushButton* btnKeepInFolder = nullptr;
    QPushButton* btnAddToBin = nullptr;
    QPushButton* btnClose = nullptr;
    QTimer* FPollTimer = nullptr;
};

} // namespace korvane
