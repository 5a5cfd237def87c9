#include "app/gui/PageFactory.h"

#include "scan/gui/ResultsFrame.h"
#include "system/gui/DrivesFrame.h"
#include "ui/gui/PlaceholderFrame.h"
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
        return new TfrPlaceholderFrame("Manage Default Folders", owner);

    case TCurrentStep::csStorageSense:
        return new TfrPlaceholderFrame("Storage Sense", owner);

    case TCurrentStep::csSuperFetch:
        return new TfrPlaceholderFrame("SuperFetch", owner);
    }
    return nullptr;
}

} // namespace korvane
