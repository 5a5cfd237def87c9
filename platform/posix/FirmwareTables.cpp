/*
 * Lists the two firmware sources of a live Linux system, each by its path and a reader rooted at
 * "/".
 */
#include "platform/FirmwareTables.h"

#include "platform/posix/FirmwareFiles.h"

namespace korvane::platform {

std::vector<TFirmwareSource> FirmwareSources() {
    return {
        {"/sys/firmware/dmi/tables/DMI", [] { return ReadFirmwareTableFile("/"); }},
        {"/sys/class/dmi/id", [] { return ReadFirmwareIdFields("/"); }},
    };
}

} // namespace korvane::platform
