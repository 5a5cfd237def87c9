#pragma once

#include "common/BackgroundValue.h"
#include "gui/base/PageInterfaces.h"
#include "platform/ElevatedRestart.h"
#include "scan/ScanService.h"
#include "system/DriveInfo.h"
#include "system/SmBios.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSlider;
class QTimer;

namespace korvane {

class TDriveListItem;

// The page every scan starts from: the entries of its scan service (the drives and the folders the
// user added), each with its Scan/View button, the running scans animated by a 25 ms timer that
// also polls the service, the system summary at the top and the minimum-file-size control in a
// callout above the gear button. The page forwards the user's clicks to the service.
class TfrDrivesFrame : public QWidget, public ITranslation, public IMinSize, public IScanItemPage {
    Q_OBJECT
public:
    // Asks the folders to add; false when the user cancelled.
    using TFolderChooser = std::function<bool(const QString& title, QStringList& folders)>;

    struct TOptions {
        std::vector<TDriveInfo> Drives;
        // Reads the system summary on a background thread and shows it when it arrives.
        bool ReadSystemSummary = true;
        // Keeps the measure and the added folders in the application's settings, and lists the
        // folders kept there; else in memory.
        bool RememberFolders = false;
    };

    explicit TfrDrivesFrame(QWidget* owner = nullptr);
    TfrDrivesFrame(TOptions options, QWidget* owner);

    void ScanItem(TScanEntryId entry) override;
    void UpdateTranslation() override;
    std::pair<int, int> GetMinSize() const override { return {790, 520}; }

    void SetFolderChooser(TFolderChooser chooser) { FFolderChooser = std::move(chooser); }
    // Asks for the saved scan to open; false when the user cancelled.
    using TFileChooser = std::function<bool(const QString& title, QString& file)>;
    void SetSavedScanChooser(TFileChooser chooser) { FSavedScanChooser = std::move(chooser); }
    // How an entry's menu offers to restart the program as administrator, where that would make
    // the entry's scans read its volume's table; the system's by default.
    struct TElevation {
        std::function<bool(const std::filesystem::path&)> SpeedsUpScanOf;
        std::function<platform::TElevatedStart()> Restart;
        // Ends this program once the elevated one runs.
        std::function<void()> EndProgram;
    };
    void SetElevation(TElevation elevation) { FElevation = std::move(elevation); }

    int ItemCount() const;
    TDriveListItem* Item(int row) const;
    QWidget* FileSizeControl() const { return ltFileSize; }
    QSlider* FileSizeTrackBar() const { return tbFileSize; }
    QLabel* FileSizeText() const { return txtFileSize; }
    QCheckBox* SizeOnDiskBox() const { return cbSizeOnDisk; }
    QWidget* SettingsCallout() const { return FSettingsCallout; }
    QPushButton* ScanFolderButton() const { return btnScanFolder; }
    QPushButton* OpenSavedScanButton() const { return btnOpenSavedScan; }
    QPushButton* SettingsButton() const { return btnSettings; }
    QMenu* DrivePopupMenu() const { return FDrivePopupMenu; }
    QAction* RescanAction() const { return miRescan; }
    QAction* ViewAction() const { return miView; }
    QAction* RemoveAction() const { return miRemove; }
    QAction* OpenAction() const { return miOpen; }
    QAction* InfoAction() const { return miInfo; }
    QAction* RestartElevatedAction() const { return miRestartElevated; }
    QWidget* SysInfoContent() const { return ltSysInfoContent; }
    QLabel* TitleText() const { return txtTitle; }
    QLabel* SummaryText() const { return txtSummary; }
    bool ShowsLaptop() const;
    // The system summary at the top, from the firmware's record; read once in the background.
    void ShowSystemSummary(const TSmBiosInfo& info);

    std::int64_t GetFileSizeLimit() const { return FService->FileSizeLimit(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceCallout();
    double GearOpacity() const;
    void AddRow(const TScanEntry& entry);
    void btnScanFolderClick();
    void btnOpenSavedScanClick();
    void btnSettingsClick();
    void tbFileSizeChange();
    void ScanOrViewClick(TDriveListItem* item);
    void ShowResult(const TDriveListItem* item);
    void StartItemScan(TDriveListItem* item);
    void CancelItemScan(TDriveListItem* item);
    void PopupButtonClick(TDriveListItem* item, QPoint position);
    void DrivePopupMenuPopup();
    void miRemoveClick();
    void miRestartElevatedClick();
    void ProgressTimerTimer();
    // Renders every row and the limit's control as the service stands now.
    void ShowEntries();
    // Tells every row whether its scan counts otherwise than new scans do now.
    void UpdateCounting();
    std::vector<TDriveListItem*> Items() const;

    TFolderChooser FFolderChooser;
    TFileChooser FSavedScanChooser;
    TElevation FElevation;
    std::unique_ptr<IScanSettings> FScanSettings;
    std::unique_ptr<TScanService> FService;
    bool FShownBefore = false;
    TDriveListItem* FPopupItem = nullptr;
    std::optional<TBackgroundValue<TSmBiosInfo>> FSysInfo;

    QWidget* ltSystemInfo = nullptr;
    QWidget* ltSysInfoContent = nullptr;
    QLabel* imgDesktop = nullptr;
    QLabel* imgLaptop = nullptr;
    QWidget* ltInfo = nullptr;
    QLabel* txtTitle = nullptr;
    QLabel* txtSummary = nullptr;
    QListWidget* DriveList = nullptr;
    QPushButton* btnScanFolder = nullptr;
    QPushButton* btnOpenSavedScan = nullptr;
    QPushButton* btnManageFolders = nullptr;
    QPushButton* btnStorageSense = nullptr;
    QPushButton* btnSuperFetch = nullptr;
    QPushButton* btnSettings = nullptr;
    QWidget* FSettingsCallout = nullptr;
    QWidget* ltFileSize = nullptr;
    QSlider* tbFileSize = nullptr;
    QLabel* txtFileSize = nullptr;
    QCheckBox* cbSizeOnDisk = nullptr;
    QMenu* FDrivePopupMenu = nullptr;
    QAction* miRescan = nullptr;
    QAction* miView = nullptr;
    QAction* miRemove = nullptr;
    QAction* miOpen = nullptr;
    QAction* miInfo = nullptr;
    QAction* FElevatedSeparator = nullptr;
    QAction* miRestartElevated = nullptr;
    QTimer* ProgressTimer = nullptr;
};

} // namespace korvane
