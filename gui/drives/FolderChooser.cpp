/*
 * Runs a modal folder dialog and returns the folders the user picked. When several may be picked,
 * it switches to Qt's own dialog and widens the selection of its list and tree views.
 */
#include "gui/drives/FolderChooser.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QListView>
#include <QTreeView>

namespace korvane {

bool SelectFolders(QWidget* parent, const QString& title, const QString& initialFolder,
                   QStringList& folders, bool multiSelect) {
    // Cleared first, so that a cancel never leaves folders from an earlier call.
    folders.clear();
    QFileDialog dialog(parent, title, initialFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (multiSelect) {
        // The desktop's own dialog picks one folder only; Qt's own lets its views select several.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        for (auto* view : dialog.findChildren<QAbstractItemView*>()) {
            if (qobject_cast<QListView*>(view) != nullptr ||
                qobject_cast<QTreeView*>(view) != nullptr) {
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
            }
        }
    }
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    folders = dialog.selectedFiles();
    // Accepting with nothing selected also gives false, with folders left empty.
    return !folders.isEmpty();
}

} // namespace korvane
