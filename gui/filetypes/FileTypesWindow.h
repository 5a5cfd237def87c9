#pragma once

#include "base/NativeString.h"
#include "platform/SizeMeasure.h"
#include "scan/FileTypeTotals.h"

#include <QDialog>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace korvane {

// The window of the file types under one folder: the table the scan kept for the folder, or else
// a count on a worker, counting as the scan did; it lists the types by size with their files and
// share, a bar in the chart's colours for each. Choosing a type lists its biggest files, which go
// to the bin by "Add to bin"; with the scan's table, which names no files, the first choice has a
// worker find them.
class TfmFileTypes : public QDialog {
    Q_OBJECT
public:
    // How many of each type's biggest files the window can list.
    static constexpr std::size_t kBiggestFiles = 50;
    // Takes a file with the bytes it counts for into the results page's bin.
    using TAddToBin = std::function<void(const TNativeString& path, std::int64_t size)>;

    TfmFileTypes(TNativeString folder, platform::TFileCounting counting, TAddToBin addToBin,
                 QWidget* parent = nullptr);
    ~TfmFileTypes() override;

    // Before Start: the folder's table as the scan totalled it, shown instead of a count.
    void UseScanTable(TFileTypeTotals totals) { FScanTable = std::move(totals); }
    // Shows the scan's table, or starts counting and shows the table once it is done.
    void Start();

    // True while a worker counts the types or finds their files.
    bool Counting() const { return FWorker.joinable(); }
    // The table once it is known; none while the count runs or after it was stopped.
    const std::optional<TFileTypeTotals>& Totals() const { return FTotals; }
    // Whether the table's rows list their biggest files yet.
    bool FilesFound() const { return FFilesFound; }

    // For the window's tests and the screenshots.
    QTreeWidget* TypeTree() const { return tvTypes; }
    QTreeWidget* FileTree() const { return tvFiles; }
    QLabel* StatusText() const { return txtStatus; }
    QPushButton* CancelButton() const { return btnCancel; }
    QPushButton* AddToBinButton() const { return btnAddToBin; }

protected:
    void reject() override;

private:
    void StartWorker();
    void PollCount();
    void CountEnded();
    void FilesFoundNow();
    void ShowTypes();
    void ShowFilesOfType();
    void AddToBin();
    void StopCount();

    TNativeString FFolder;
    platform::TFileCounting FCounting;
    TAddToBin FAddToBin;
    std::thread FWorker;
    std::atomic<bool> FStop{false};
    // Set by the worker once its result is written; the release makes the result visible.
    std::atomic<bool> FDone{false};
    std::optional<TFileTypeTotals> FFound;
    std::optional<TFileTypeTotals> FScanTable;
    std::optional<TFileTypeTotals> FTotals;
    bool FFilesFound = false;
    // The row of the table whose files are listed.
    std::size_t FShownType = 0;

    QLabel* txtFolder = nullptr;
    QLabel* txtStatus = nullptr;
    QPushButton* btnCancel = nullptr;
    QTreeWidget* tvTypes = nullptr;
    QLabel* txtFiles = nullptr;
    QTreeWidget* tvFiles = nullptr;
    QPushButton* btnAddToBin = nullptr;
    QPushButton* btnClose = nullptr;
    QTimer* FPollTimer = nullptr;
};

} // namespace korvane
