#pragma once

#include "platform/FirmwareTables.h"

#include <filesystem>

// The two Linux sources of the firmware tables, read as files under a root folder ("/" on a live
// system, a scratch folder in tests).
namespace korvane::platform {

// The raw table the firmware handed to the kernel (sys/firmware/dmi/tables/DMI, readable by the
// administrator only); empty when it cannot be read or is far too large to be a table.
TFirmwareTables ReadFirmwareTableFile(const std::filesystem::path& root);

// The identification fields the kernel keeps under sys/class/dmi/id, every file by its name (those
// only the administrator may read come empty), with the processor model from proc/cpuinfo.
TFirmwareTables ReadFirmwareIdFields(const std::filesystem::path& root);

} // namespace korvane::platform
