/*
 * Two SMBIOS sources, the raw firmware table first and the per-field id folder second, each read
 * with the root "/".
 */
#include "platform/SmBiosSources.h"

#include "system/SmBiosFiles.h"

namespace korvane {

std::vector<TSmBiosSource> SmBiosSources() {
    return {
        {"/sys/firmware/dmi/tables/DMI", [] { return ReadSmBiosTableFile("/"); }},
        {"/sys/class/dmi/id", [] { return ReadSmBiosIdFields("/"); }},
    };
}

} // namespace korvane
