#pragma once

#include "gui/base/PageInterfaces.h"

#include <functional>

class QWidget;

namespace korvane {

// Makes the page of a step, parented to owner; null for a value outside csWelcome..csSuperFetch.
using TPageFactory = std::function<QWidget*(TCurrentStep step, QWidget* owner)>;

// The program's pages. Each page that lands replaces its placeholder here.
QWidget* CreateStepPage(TCurrentStep step, QWidget* owner);

} // namespace korvane
