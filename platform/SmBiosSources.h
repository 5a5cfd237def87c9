#pragma once

#include "system/SmBios.h"

#include <string_view>
#include <vector>

namespace korvane {

// A place the system summary can be read from. Windows: the registry copy of the table, then
// WMI; Linux: the kernel's raw table, then its identification fields.
struct TSmBiosSource {
    std::string_view Name;
    TSmBiosInfo (*Read)();
};

// The sources in the order they are tried.
std::vector<TSmBiosSource> SmBiosSources();

} // namespace korvane
