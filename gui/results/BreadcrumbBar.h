#pragma once

#include "gui/base/ElidedLabels.h"
#include "scan/ResultsModel.h"

#include <QWidget>

#include <vector>

class QMenu;
class QPushButton;

namespace korvane {

// The results page's way back: "Disks and Folders", the scan root and a crumb for each folder
// below it down to the one shown. When they do not all fit, the crumbs just below the root give
// way to one "..." crumb whose menu lists them, so the way back to the root and to the drives
// stays in sight at any depth.
class TBreadcrumbBar : public QWidget {
    Q_OBJECT
public:
    explicit TBreadcrumbBar(QWidget* parent = nullptr);

    void SetPath(const QString& rootCaption, const TNativeString& rootPath,
                 const std::vector<TCrumb>& crumbs);
    void UpdateTranslation();

    QPushButton* DisksAndFoldersButton() const { return crDisksAndFolders; }
    TCalloutLabel* RootPathLabel() const { return lbRootPath; }
    // A label per crumb, the hidden ones included.
    const std::vector<TCalloutLabel*>& Crumbs() const { return FCrumbs; }
    TCalloutLabel* MoreCrumb() const { return lbMore; }
    // The menu of the crumbs that gave way, filled when it is shown.
    QMenu* HiddenCrumbsMenu() const { return FHiddenMenu; }

signals:
    void DisksAndFoldersClicked();
    void RootClicked();
    void CrumbClicked(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Relayout();
    void ShowHiddenCrumbs();

    QPushButton* crDisksAndFolders = nullptr;
    TCalloutLabel* lbRootPath = nullptr;
    TCalloutLabel* lbMore = nullptr;
    std::vector<TCalloutLabel*> FCrumbs;
    QMenu* FHiddenMenu = nullptr;
    int FHiddenCount = 0;
};

} // namespace korvane
