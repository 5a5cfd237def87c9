#pragma once

#include <string>

namespace korvane::platform {

// The computer's name (the host name on Linux) as UTF-8; empty when the system cannot tell. Not
// GetComputerName: Windows defines that name as a macro.
std::string GetComputerNameText();

} // namespace korvane::platform
