#pragma once

#include "gui/base/ElidedLabels.h"
#include "gui/base/PageInterfaces.h"
#include "gui/results/BreadcrumbBar.h"
#include "gui/results/FolderListBox.h"
#include "gui/results/PieChartView.h"
#include "scan/ResultsModel.h"

#include <QLabel>
#include <QWidget>

#include <optional>
#include <vector>

class QAction;
class QFrame;
class QMenu;
class QPushButton;

namespace korvane {

// The results page: one folder of a finished scan at a time as a pie chart of its biggest
// subfolders and a list of all its subfolders and files with their shares, how the scan counted,
// breadcrumbs back up, the size figures, and the bin from which the collected items are deleted.
// Its list takes the keyboard: Up and Down choose, Return opens (on the remainder: chooses what it
// stands for), Delete collects, Backspace, Alt+Left and the mouse's back button go up a level;
// list rows and slices have a menu (file manager, collect, copy path). An item leaves the bin by
// its remove mark or circle, by Delete in the bin, or by its menu.
class TfrResultsFrame : public QWidget, public ITranslation, public IMinSize, public IScanInfoPage {
    Q_OBJECT
public:
    explicit TfrResultsFrame(QWidget* owner = nullptr);

    const TResultToShow& ScanInfo() const { return FShown; }
    void SetScanInfo(const TResultToShow& shown) override;
    void UpdateTranslation() override;
    std::pair<int, int> GetMinSize() const override { return {790, 520}; }

    const TResultsModel& Model() const { return FModel; }
    // Opens a folder of the scan shown, in any form of its path.
    void OpenPath(const TNativeString& path);
    // Opens the folder above the one shown; nothing at the scan root.
    void OpenParent();
    // Puts a dragged item into the bin, as a drop on the bin does.
    void CollectItem(const TDraggedItem& item);
    // What a drag of the slice carries to the bin; nothing for the remainder.
    std::optional<TDraggedItem> SliceItem(int index) const;

    // For the page's tests and the screenshots.
    TPieChartView* SpaceChart() const { return FSpaceChart; }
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
    // How the scan counted: its measure and size limit, and whether the drives page now counts
    // otherwise.
    QLabel* MeasureText() const { return txtMeasure; }
    QLabel* OutOfDateText() const { return txtOutOfDate; }
    QLabel* FreeText() const { return txtFree; }
    QLabel* TotalText() const { return txtTotal; }
    QWidget* DropArrow() const { return imgDropArrow; }
    QWidget* DropArrowActive() const { return imgDropArrowActive; }
    QWidget* FadeRect() const { return rcFade; }
    QMenu* ItemMenu() const { return FItemMenu; }
    void SpaceChartClickSeries(int index);
    // Chooses in the list what the "Smaller objects..." remainder stands for and scrolls to the
    // first of it.
    void ShowRemainder();
    // Lists the files that the list holds back until asked.
    void ShowAllFiles();
    // Ask for the folder shown to be searched for duplicate files, or its file types counted;
    // both are offered for a scan of the file system as it is now.
    QPushButton* FindDuplicatesButton() const { return btnFindDuplicates; }
    QPushButton* FileTypesButton() const { return btnFileTypes; }

signals:
    void FindDuplicatesRequested();
    void FileTypesRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void BuildChart();
    void BuildStructure();
    void BuildBin();
    void BuildItemMenu();
    void ShowOpenedFolder();
    void ShowCurrentLevel();
    void ShowFiles();
    // Lists the files from first up to end, in the model's order.
    void AddFileRows(std::size_t first, std::size_t end);
    void ShowMeasure();
    void ShowFigures();
    QString RemainderText() const;
    void UpdateBin();
    QString BinItemTip(const TCollectedItem& item) const;
    void SetFadeOpacity(double opacity);
    void SetChartHitTest(bool enabled);
    void SetBinDropTarget(bool on);
    void SelectListItem(const TNativeString& path, int fallbackRow);
    void FolderItemClick(TFolderListBoxItem* item);
    void RemoveFromBin(const QList<TFolderListBoxItem*>& items);
    void ListCollect(const QList<TFolderListBoxItem*>& items);
    void StartSliceDrag(int index);
    void ShowItemMenu(const TDraggedItem& item, bool inBin, QPoint globalPosition);
    void CopyPath(const TNativeString& path);
    void btnDeleteClick();
    void crDisksAndFoldersClick();

    TBreadcrumbBar* ltNavigation = nullptr;
    QWidget* ltContent = nullptr;
    TPieChartView* FSpaceChart = nullptr;
    QWidget* ltStructure = nullptr;
    TElidedLabel* txtDriveLabel = nullptr;
    QLabel* txtUsed = nullptr;
    QLabel* txtMeasure = nullptr;
    QLabel* txtOutOfDate = nullptr;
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
    QPushButton* btnFindDuplicates = nullptr;
    QPushButton* btnFileTypes = nullptr;
    QWidget* rcFade = nullptr;
    QMenu* FItemMenu = nullptr;
    QAction* miShowInFileManager = nullptr;
    QAction* miCollect = nullptr;
    QAction* miRemoveFromBin = nullptr;
    QAction* miCopyPath = nullptr;

    TResultToShow FShown;
    TNativeString FRootPath;
    TResultsModel FModel;
    // The item the menu was opened on.
    TDraggedItem FMenuItem;
    // A drag from this page's list or chart is under way: only then does the bin take a drop.
    bool FOwnDrag = false;
};

} // namespace korvane
