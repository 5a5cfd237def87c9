#include "gui/base/ButtonKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace korvane {

namespace {

const char* const kFilterName = "ReturnPressesButtons";

class TReturnPressesButtons : public QObject {
public:
    explicit TReturnPressesButtons(QObject* parent) : QObject(parent) {
        setObjectName(QLatin1String(kFilterName));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        // A dialog's buttons already answer the key themselves (as its default or auto-default
        // button); pressing them here as well would press them twice.
        if (button == nullptr || button->autoDefault() || button->isDefault() ||
            (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat() ||
            !button->isEnabled() || !button->hasFocus()) {
            return false;
        }
        if (button->menu() != nullptr) {
            button->showMenu();
        } else {
            button->click();
        }
        return true;
    }
};

} // namespace

void PressFocusedButtonsOnReturn(QApplication& application) {
    // One filter per application, however often the pages' tests ask for it.
    if (application.findChild<QObject*>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly) ==
        nullptr) {
        application.installEventFilter(new TReturnPressesButtons(&application));
    }
}

} // namespace korvane
