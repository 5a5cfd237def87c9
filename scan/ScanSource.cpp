/*
 * Lists a folder of a live scan through its native long path, sizes measured as the scan chose.
 */
#include "scan/ScanSource.h"

#include "platform/PathForms.h"

namespace korvane {

std::optional<platform::TFolderListing> TLiveScanSource::ListFolder(TNativeStringView path) const {
    return platform::ListFolder(platform::path_forms::NativeLongForm(path), FMeasure);
}

} // namespace korvane
