#pragma once

#include "common/MessageManager.h"
#include "scan/ScanItem.h"

#include <memory>

namespace korvane {

struct TSmBiosInfo;

// The messages by which pages ask for results and rescans instead of calling each other. Each
// carries one engine value.

// Drives page -> main window: show the results page for this finished scan item.
class TShowResultsMessage : public TValueMessage<TScanItemInfo> {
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

} // namespace korvane
