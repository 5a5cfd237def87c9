#pragma once

#include "common/MessageManager.h"
#include "gui/base/PageInterfaces.h"

namespace korvane {

// The messages by which pages and modal windows ask the main window for a page switch or for
// dimming, instead of calling it.

// Any page -> main window: switch to the page of this step.
class TChangeStepMessage : public TValueMessage<TCurrentStep> {
public:
    using TValueMessage::TValueMessage;
};

// Modal windows -> main window: true just before showing, false right after closing.
class TFadeRequestMessage : public TValueMessage<bool> {
public:
    using TValueMessage::TValueMessage;
};

} // namespace korvane
