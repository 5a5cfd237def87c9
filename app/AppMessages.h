#pragma once

#include "common/MessageManager.h"
#include "scan/ScanResult.h"

namespace korvane {

// The messages by which pages ask for results and rescans instead of calling each other. Each
// carries one engine value.

// A result as a page is asked to show it.
struct TResultToShow {
    PScanResult Result;
    // The drives page counts by another measure or size limit now than this scan did.
    bool OutOfDate = false;
};

// Drives page -> main window: show the results page for this result.
class TShowResultsMessage : public TValueMessage<TResultToShow> {
public:
    using TValueMessage::TValueMessage;
};

// Results page -> main window: show the drives page and scan this entry again.
class TRescanMessage : public TValueMessage<TScanEntryId> {
public:
    using TValueMessage::TValueMessage;
};

} // namespace korvane
