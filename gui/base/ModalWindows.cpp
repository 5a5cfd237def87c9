/*
 * Helpers for modal windows: finding the main window to centre them over, and running a dialog
 * modally while the rest of the program is asked to fade.
 */
#include "gui/base/ModalWindows.h"

#include "gui/base/GuiMessages.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>

namespace korvane {

QWidget* MainWindowOf(const QWidget* widget) {
    if (widget != nullptr) {
        if (auto* main = qobject_cast<QMainWindow*>(widget->window())) {
            return main;
        }
    }
    // Without a widget, or when its window is no main window, the first visible top-level main
    // window wins.
    for (auto* candidate : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(candidate);
            main != nullptr && main->isVisible()) {
            return main;
        }
    }
    return nullptr;
}

int ExecFaded(QDialog& window, const std::function<void()>& beforeShow) {
    struct TUnfade {
        QDialog& Window;
        ~TUnfade() { DefaultMessageManager().Send<TFadeRequestMessage>(&Window, false); }
    };
    DefaultMessageManager().Send<TFadeRequestMessage>(&window, true);
    // Created after the fade-in request, so its destructor undoes it even when beforeShow or exec
    // throws.
    const TUnfade unfade{window};
    if (beforeShow) {
        beforeShow();
    }
    return window.exec();
}

} // namespace korvane
