#pragma once

class QApplication;

namespace korvane {

// Return and Enter press the push button that has the keyboard, on pages as in dialogs: Qt does
// so only for buttons of a dialog, and the pages' buttons are not in one.
void PressFocusedButtonsOnReturn(QApplication& application);

} // namespace korvane
