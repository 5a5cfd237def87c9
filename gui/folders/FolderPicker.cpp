/*
 * Shows Qt's own folder-only dialog titled with the folder's name and adds a caption and contents
 * box as a new row under its grid. On acceptance it writes the box's choice to option and returns
 * the first selected path.
 */
#include "gui/folders/FolderPicker.h"

#include "gui/base/PathText.h"
#include "gui/base/TranslationSupport.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace korvane {

std::optional<std::filesystem::path> PickNewFolderLocation(const QString& displayName,
                                                           unsigned& option, QWidget* parent) {
    QFileDialog dialog(parent, Tr("Please select new location for") +
                                   QStringLiteral(" \"%1\"").arg(displayName));
    dialog.setObjectName(QStringLiteral("FolderPicker"));
    // Only Qt's own dialog takes the contents box.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    auto* caption =
        new QLabel(Tr("Current \"%s\" contents:").replace(QStringLiteral("%s"), displayName) +
                       QLatin1Char(' '),
                   &dialog);
    auto* contents = new QComboBox(&dialog);
    contents->setObjectName(QStringLiteral("cbContents"));
    contents->addItem(Tr("Keep in the old location"));
    contents->addItem(Tr("Move to a new location"));
    contents->setCurrentIndex(0);
    // If the dialog's layout is not a grid, the box is not placed, but its index still sets
    // option, which then stays at keep.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        const int row = grid->rowCount();
        grid->addWidget(caption, row, 0);
        // The box spans from the second column to the grid's last one.
        grid->addWidget(contents, row, 1, 1, grid->columnCount() - 1);
    }
    // An empty selection counts as a cancel, and option is left untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // Index 0 gives coKeep (1) and index 1 gives coMove (2); coNone is never written here.
    option = static_cast<unsigned>(contents->currentIndex() + 1);
    return PathFromText(dialog.selectedFiles().first());
}

} // namespace korvane
