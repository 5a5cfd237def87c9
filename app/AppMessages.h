#pragma once

#include "app/AppSettings.h"
#include "common/LanguageController.h"
#include "common/MessageManager.h"
#include "scan/AppTypes.h"

#include <memory>

namespace korvane {

struct TSmBiosInfo;

// The messages by which pages and windows ask for page switches, rescans and dimming instead of
// calling each other. Each carries one value; handlers check the class first.

// Drives page -> main window: show the results page for this finished scan item.
class TShowResultsMessage : public TValueMessage<TScanItemInfo> {
public:
    using TValueMessage::TValueMessage;
};

// Any page -> main window: switch to the page of this step.
class TChangeStepMessage : public TValueMessage<TCurrentStep> {
public:
    using TValueMessage::TValueMessage;
};

// Results page -> main window: show the drives page and scan the entry of this path again.
class TRescanMessage : public TValueMessage<TScanItemInfo> {
public:
    using TValueMessage::TValueMessage;
};

// The drives page's background reader -> drives page: the system summary, once. The record is
// shared rather than copied because it crosses from the reader thread to the interface thread.
class TSysInfoMessage : public TValueMessage<std::shared_ptr<const TSmBiosInfo>> {
public:
    using TValueMessage::TValueMessage;
};

// Modal windows -> main window: true just before showing, false right after closing.
class TFadeRequestMessage : public TValueMessage<bool> {
public:
    using TValueMessage::TValueMessage;
};

} // namespace korvane
