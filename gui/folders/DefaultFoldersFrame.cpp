/*
 * Builds the default folders page: the shared tweaks page frame, a vertically scrolling column
 * with one known-folder row for each folder the services list, sorted, and the bottom bar.
 * UpdateTranslation translates the page, then gives every row the caption width the first row
 * measures, so the value columns of all rows start at the same x.
 */
#include "gui/folders/DefaultFoldersFrame.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

TfrDefaultFoldersFrame::TfrDefaultFoldersFrame(QWidget* owner)
    : TfrDefaultFoldersFrame(TKnownFolderServices::System(), owner) {}

TfrDefaultFoldersFrame::TfrDefaultFoldersFrame(TKnownFolderServices services, QWidget* owner)
    : QWidget(owner) {
    setObjectName(QStringLiteral("frDefaultFolders"));
    auto* layout = BuildTweaksPage(this, FParts);

    vsbFolders = new QScrollArea(this);
    vsbFolders->setObjectName(QStringLiteral("vsbFolders"));
    vsbFolders->setWidgetResizable(true);
    vsbFolders->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget(vsbFolders);
    rows->setObjectName(QStringLiteral("ltFolderRows"));
    auto* rowLayout = new QVBoxLayout(rows);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);

    // Without a list function in the services, the page shows no rows instead of calling an empty
    // function.
    FKnownFolders = services.ListFolders ? services.ListFolders() : std::vector<TKnownFolderInfo>();
    SortKnownFolders(FKnownFolders);
    int n = 0;
    for (const auto& folder : FKnownFolders) {
        auto* frame = new TfrKnownFolderFrame(services, rows);
        // Rows are named F1, F2 and so on, in sorted order.
        frame->setObjectName(QStringLiteral("F%1").arg(++n));
        frame->SetFolderInfo(folder);
        rowLayout->addWidget(frame);
        FFrames.push_back(frame);
    }
    // The stretch keeps the rows at the top when there are too few to fill the view.
    rowLayout->addStretch();
    vsbFolders->setWidget(rows);
    layout->addWidget(vsbFolders, 1);
    AddBottomBar(this, layout, FParts);
    UpdateTranslation();
}

void TfrDefaultFoldersFrame::UpdateTranslation() {
    TranslateTweaksPage(FParts, "Manage Default Folders");
    int captionWidth = 0;
    for (auto* frame : FFrames) {
        // The width is measured once, by the first row, from the translated captions; every row,
        // the first included, takes that width. With no rows the loop does nothing.
        if (frame == FFrames.front()) {
            captionWidth = frame->CaptionWidth();
        }
        frame->UpdateTranslation(captionWidth);
    }
}

} // namespace korvane
