#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace korvane {

// The program's main window (the top-level main window of the application), else null. Used to
// centre modal windows over it.
QWidget* MainWindowOf(const QWidget* widget);

// Sends TFadeRequestMessage true, runs beforeShow, shows the window modally and sends
// TFadeRequestMessage false, the last also when something before it throws; returns the modal
// result.
int ExecFaded(QDialog& window, const std::function<void()>& beforeShow = {});

} // namespace korvane
