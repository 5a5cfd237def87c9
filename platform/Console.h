#pragma once

#include <cstdio>

namespace korvane::platform {

// True when the stream writes to a terminal (a console window on Windows).
bool IsTerminal(std::FILE* stream);

} // namespace korvane::platform
