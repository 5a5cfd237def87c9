#pragma once

// The GUI's base: what the pages share (these interfaces, the style, the message dialog,
// translation support, path text, the tweak pages' skeleton). Pages include this layer and the
// engine, never each other; the shell (`gui/shell/`) creates the pages and switches between
// them. A page renders engine state and forwards clicks: it never walks folders, parses files or
// calls the OS.

#include "app/AppMessages.h"

#include <cstdint>
#include <utility>

namespace korvane {

// The page the main window shows; the window's own step starts at 0, which names no page.
enum class TCurrentStep : std::uint8_t {
    csWelcome = 1,
    csDrives = 2,
    csResults = 3,
    csDefaultFolders = 4,
    csStorageSense = 5,
    csSuperFetch = 6,
};

class ITranslation {
public:
    virtual ~ITranslation() = default;
    // Sets every caption again from the current language.
    virtual void UpdateTranslation() = 0;
};

class IMinSize {
public:
    virtual ~IMinSize() = default;
    // The page's minimum size as (width, height).
    virtual std::pair<int, int> GetMinSize() const = 0;
};

// What the main window asks of particular pages, so that it needs to know no page class.

// The drives page: scan this entry again and show its result once done; nothing when the entry
// is gone.
class IScanItemPage {
public:
    virtual ~IScanItemPage() = default;
    virtual void ScanItem(TScanEntryId entry) = 0;
};

// The results page: show the levels of this result.
class IScanInfoPage {
public:
    virtual ~IScanInfoPage() = default;
    virtual void SetScanInfo(const TResultToShow& shown) = 0;
};

} // namespace korvane
