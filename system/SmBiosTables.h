#pragma once

#include "platform/FirmwareTables.h"
#include "system/SmBios.h"

// The system summary's record made of what a firmware source handed over.
namespace korvane {

// A raw table is parsed; valid when the parser got through it. Without one, the identification
// fields make the record; valid when at least one of them holds a text.
TSmBiosInfo SmBiosInfoFromTables(const platform::TFirmwareTables& tables);

} // namespace korvane
