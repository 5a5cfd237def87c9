/*
 * Maps each step to a new page widget parented to owner, so the page belongs to owner through Qt's
 * parent chain. The results page alone also gets its duplicate and file-type windows wired before
 * it is returned.
 */
#include "gui/shell/PageFactory.h"

#include "gui/drives/DrivesFrame.h"
#include "gui/folders/DefaultFoldersFrame.h"
#include "gui/results/ResultsFrame.h"
#include "gui/shell/ResultsWindows.h"
#include "gui/switches/StorageSenseFrame.h"
#include "gui/switches/SuperFetchFrame.h"
#include "gui/welcome/WelcomeFrame.h"

namespace korvane {

QWidget* CreateStepPage(TCurrentStep step, QWidget* owner) {
    switch (step) {
    case TCurrentStep::csWelcome:
        return new TfrWelcomeFrame(owner);

    case TCurrentStep::csDrives:
        return new TfrDrivesFrame(owner);

    // The windows are connected here, before the page is handed back, so the page's requests open
    // them from its first click.
    case TCurrentStep::csResults: {
        auto* page = new TfrResultsFrame(owner);
        ConnectResultsWindows(page);
        return page;
    }

    case TCurrentStep::csDefaultFolders:
        return new TfrDefaultFoldersFrame(owner);

    case TCurrentStep::csStorageSense:
        return new TfrStorageSenseFrame(owner);

    case TCurrentStep::csSuperFetch:
        return new TfrSuperFetchFrame(owner);
    }
    // Reached only for a step value outside the listed cases.
    return nullptr;
}

} // namespace korvane
