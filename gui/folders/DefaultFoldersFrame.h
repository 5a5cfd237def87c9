#pragma once

#include "gui/base/PageInterfaces.h"
#include "gui/base/TweaksPageParts.h"
#include "gui/folders/KnownFolderFrame.h"

#include <QWidget>

#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace korvane {

// "Manage Default Folders": one row per movable standard folder, in name order, read once when
// the page is made; a relocation changes only its own row.
class TfrDefaultFoldersFrame : public QWidget, public ITranslation, public IMinSize {
    Q_OBJECT
public:
    explicit TfrDefaultFoldersFrame(QWidget* owner = nullptr);
    TfrDefaultFoldersFrame(TKnownFolderServices services, QWidget* owner);

    void UpdateTranslation() override;
    std::pair<int, int> GetMinSize() const override { return {790, 520}; }

    const std::vector<TKnownFolderInfo>& KnownFolders() const { return FKnownFolders; }
    const std::vector<TfrKnownFolderFrame*>& Frames() const { return FFrames; }
    const TTweaksPageParts& Parts() const { return FParts; }

private:
    std::vector<TKnownFolderInfo> FKnownFolders;
    std::vector<TfrKnownFolderFrame*> FFrames;
    TTweaksPageParts FParts;
    QScrollArea* vsbFolders = nullptr;
};

} // namespace korvane
