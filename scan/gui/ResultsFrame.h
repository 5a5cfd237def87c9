#pragma once

#include "scan/ResultsModel.h"
#include "scan/ScanItem.h"
#include "scan/gui/BreadcrumbBar.h"
#include "scan/gui/PieChartView.h"
#include "scan/gui/ResultsLabels.h"
#include "system/DriveInfo.h"
#include "ui/gui/PageInterfaces.h"

#include <QLabel>
#include <QWidget>

#include <vector>

class QFrame;
class QPieSeries;
class QPushButton;

namespace korvane {

class TFolderListBox;
class TFolderListBoxItem;
struct TDraggedItem;

// The results page: one folder of a finished scan at a time as a pie chart of its biggest
// subfolders and a list of them and of its biggest files, breadcrumbs back up, the size figures,
// and the bin from which the collected items are deleted.
class TfrResultsFrame : public QWidget, public ITranslation, public IMinSize, public IScanInfoPage {
    Q_OBJECT
public:
    explicit TfrResultsFrame(QWidget* owner = nullptr);

    const TScanItemInfo& ScanInfo() const { return FScanInfo; }
    void SetScanInfo(const TScanItemInfo& item) override;
    void UpdateTranslation() override;
    std::pair<int, int> GetMinSize() const override { return {790, 520}; }

    const TResultsModel& Model() const { return FModel; }
    // Opens a folder of the scan shown, in any form of its path.
    void OpenPath(const TNativeString& path);
    // Puts a dragged item into the bin, as a drop on the bin does.
    void CollectItem(const TDraggedItem& item);

    // For the page's tests and the screenshots.
    TPieChartView* SpaceChart() const { return FSpaceChart; }
    QPieSeries* PieSeries() const { return FPieSeries; }
    TFolderListBox* FolderList() const { return FFolderList; }
    TFolderListBox* CollectedListBox() const { return FCollectedListBox; }
    QWidget* BinArea() const { return ltBin; }
    QWidget* Structure() const { return ltStructure; }
    QLabel* DropHereText() const { return txtDropHere; }
    QPushButton* DeleteButton() const { return btnDelete; }
    TBreadcrumbBar* Navigation() const { return ltNavigation; }
    QPushButton* DisksAndFoldersButton() const { return ltNavigation->DisksAndFoldersButton(); }
    TCalloutLabel* RootPathLabel() const { return ltNavigation->RootPathLabel(); }
    std::vector<TCalloutLabel*> Crumbs() const { return ltNavigation->Crumbs(); }
    QLabel* DriveLabel() const { return txtDriveLabel; }
    QLabel* UsedText() const { return txtUsed; }
    QLabel* FreeText() const { return txtFree; }
    QLabel* TotalText() const { return txtTotal; }
    QWidget* DropArrow() const { return imgDropArrow; }
    QWidget* DropArrowActive() const { return imgDropArrowActive; }
    QWidget* FadeRect() const { return rcFade; }
    void SpaceChartClickSeries(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildChart();
    void BuildStructure();
    void BuildBin();
    void ShowOpenedFolder();
    void ShowCurrentLevel();
    void ShowFiles();
    void UpdateBin();
    void SetFadeOpacity(double opacity);
    void SetChartHitTest(bool enabled);
    void FolderItemClick(TFolderListBoxItem* item);
    void CircleClick(TFolderListBoxItem* item);
    void btnDeleteClick();
    void crDisksAndFoldersClick();

    TBreadcrumbBar* ltNavigation = nullptr;
    QWidget* ltContent = nullptr;
    TPieChartView* FSpaceChart = nullptr;
    QPieSeries* FPieSeries = nullptr;
    QWidget* ltStructure = nullptr;
    TElidedLabel* txtDriveLabel = nullptr;
    QLabel* txtUsed = nullptr;
    TFolderListBox* FFolderList = nullptr;
    QLabel* txtFreeSpace = nullptr;
    QLabel* txtFree = nullptr;
    QLabel* txtTotalSpace = nullptr;
    QLabel* txtTotal = nullptr;
    QWidget* ltBin = nullptr;
    QFrame* rcCollected = nullptr;
    TFolderListBox* FCollectedListBox = nullptr;
    QLabel* txtDropHere = nullptr;
    QLabel* imgDropArrow = nullptr;
    QLabel* imgDropArrowActive = nullptr;
    QPushButton* btnDelete = nullptr;
    QWidget* rcFade = nullptr;

    TScanItemInfo FScanInfo;
    TNativeString FRootPath;
    TDriveInfo FDriveInfo;
    TResultsModel FModel;
};

} // namespace korvane
