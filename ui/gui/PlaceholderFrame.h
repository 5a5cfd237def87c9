#pragma once

#include "ui/gui/PageInterfaces.h"

#include <QWidget>

#include <string>

class QLabel;
class QPushButton;

namespace korvane {

// Stands in for a page that has not been built yet: its title and, except on the drives page
// itself, the "Disks and Folders" button that leads back to the drives page.
class TfrPlaceholderFrame : public QWidget, public ITranslation, public IMinSize {
    Q_OBJECT
public:
    TfrPlaceholderFrame(std::string title, QWidget* owner, bool withWayBack = true);

    void UpdateTranslation() override;
    std::pair<int, int> GetMinSize() const override { return {790, 520}; }

private:
    std::string FTitle;
    QLabel* lbTitle = nullptr;
    QPushButton* btnDisksAndFolders = nullptr;
};

} // namespace korvane
