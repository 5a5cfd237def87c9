#pragma once

#include "scan/AppTypes.h"

namespace korvane {

// What the main window asks of particular pages, so that it needs to know no page class.

// The drives page: start a new scan of the first list entry whose Path equals the item's Path;
// nothing when no entry matches.
class IScanItemPage {
public:
    virtual ~IScanItemPage() = default;
    virtual void ScanItem(const TScanItemInfo& item) = 0;
};

// The results page: show the levels of this finished scan item.
class IScanInfoPage {
public:
    virtual ~IScanInfoPage() = default;
    virtual void SetScanInfo(const TScanItemInfo& item) = 0;
};

} // namespace korvane
