/*
 * Maps each main-window step to a newly built page widget parented to owner, so the page is
 * destroyed with its owner.
 */
#include "app/gui/PageFactory.h"

#include "scan/gui/ResultsFrame.h"
#include "system/gui/DrivesFrame.h"
#include "tweaks/gui/DefaultFoldersFrame.h"
#include "tweaks/gui/StorageSenseFrame.h"
#include "tweaks/gui/SuperFetchFrame.h"
#include "ui/gui/WelcomeFrame.h"

namespace korvane {

QWidget* CreateStepPage(TCurrentStep step, QWidget* owner) {
    switch (step) {
    case TCurrentStep::csWelcome:
        return new TfrWelcomeFrame(owner);

    case TCurrentStep::csDrives:
        return new TfrDrivesFrame(owner);

    case TCurrentStep::csResults:
        return new TfrResultsFrame(owner);

    case TCurrentStep::csDefaultFolders:
        return new TfrDefaultFoldersFrame(owner);

    case TCurrentStep::csStorageSense:
        return new TfrStorageSenseFrame(owner);

    case TCurrentStep::csSuperFetch:
        return new TfrSuperFetchFrame(owner);
    }
    // Reached only for a step value outside the listed enumerators; callers must handle nullptr.
    return nullptr;
}

} // namespace korvane
