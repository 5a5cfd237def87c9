#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace korvane {

// The folder chooser: fills folders with the chosen folders in the order the dialog gives them;
// several at once when multiSelect is set. False, with folders cleared, when the user cancels.
bool SelectFolders(QWidget* parent, const QString& title, const QString& initialFolder,
                   QStringList& folders, bool multiSelect);

} // namespace korvane
