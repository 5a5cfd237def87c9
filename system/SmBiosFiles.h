#pragma once

#include "system/SmBios.h"

#include <filesystem>

// The two Linux sources of the system summary, read as files under a root folder ("/" on a live
// system). Plain file reading, so the rules are tested on every host.
namespace korvane {

// The raw table the firmware handed to the kernel (sys/firmware/dmi/tables/DMI, readable by the
// administrator only). Valid when the file held a table.
TSmBiosInfo ReadSmBiosTableFile(const std::filesystem::path& root);

// The world-readable identification fields the kernel keeps under sys/class/dmi/id, with the
// processor model from proc/cpuinfo. Valid when at least one field could be read.
TSmBiosInfo ReadSmBiosIdFields(const std::filesystem::path& root);

} // namespace korvane
