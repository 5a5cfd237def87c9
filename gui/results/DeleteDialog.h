#pragma once

#include "scan/CollectedItem.h"
#include "scan/ItemDeleter.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

namespace korvane {

// The modal dialog that moves the collected items to the trash or deletes them for good: it asks
// which, moving to the trash being the default button and a permanent deletion needing the
// confirmation box, works on a worker while the counters run, and is left through "Rescan" once
// done. While it asks, its close mark, Cancel and Escape leave it; it cannot be closed while it
// works.
class TLinkText;

class TfmDeleteDialog : public QDialog {
    Q_OBJECT
public:
    enum TFormMode : std::uint8_t { dmNone = 0, dmConfirm = 1, dmDeleting = 2, dmCompleted = 3 };
    static constexpr int mrClose = 8;
    static constexpr int mrContinue = 11;

    TfmDeleteDialog(std::vector<TCollectedItem> items, std::int64_t totalSize, QWidget* parent);
    ~TfmDeleteDialog() override;

    // Shows the dialog modally over parent's window and returns mrClose or mrContinue.
    static int ShowDeleteDialog(std::int64_t totalSize, std::vector<TCollectedItem> items,
                                QWidget* parent);

    TFormMode FormMode() const { return FFormMode; }
    TDeleteMode DeleteMode() const { return FMode; }
    TDeleteCounters Counters() const { return FCounters; }
    // Shown once done, so that failures can be looked up in the day's log.
    TLinkText* ViewLogLink() const { return txtViewLog; }
    // What will be deleted, path by path, while the dialog asks.
    QListWidget* ItemList() const { return lbItems; }

    void done(int result) override;
    // Escape: the same as Cancel while the dialog asks, nothing afterwards.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SetFormMode(TFormMode mode);
    void CenterOnMainWindow();
    void UpdateStats(const TDeleteCounters& counters);
    void DeletionFinished(const TDeleteCounters& counters);
    void chkConfirmChange();
    void btnDeleteClick();
    void StartDeleting(TDeleteMode mode);
    void PollDeletion();
    void btnCloseClick();
    void btnRescanClick();

    QWidget* BordersRect = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* imgTrash = nullptr;
    QWidget* ltMessage = nullptr;
    QLabel* txtMessage = nullptr;
    QLabel* txtNote = nullptr;
    QListWidget* lbItems = nullptr;
    QCheckBox* chkConfirm = nullptr;
    QWidget* ltProgress = nullptr;
    QLabel* txtOperation = nullptr;
    QLabel* txtTotal = nullptr;
    QLabel* txtTotalValue = nullptr;
    QLabel* txtDeleted = nullptr;
    QLabel* txtDeletedValue = nullptr;
    QLabel* txtErrors = nullptr;
    QLabel* txtErrorsValue = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnTrash = nullptr;
    QPushButton* btnRescan = nullptr;
    QProgressBar* AniIndicator = nullptr;
    TLinkText* txtViewLog = nullptr;

    std::vector<TCollectedItem> FItems;
    TDeleteCounters FCounters;
    TFormMode FFormMode = dmNone;
    TDeleteMode FMode = TDeleteMode::ToTrash;
    std::unique_ptr<TItemDeleter> FDeleter;
    // Takes the counters from the deleting worker while it runs.
    QTimer* FPollTimer = nullptr;
};

} // namespace korvane
