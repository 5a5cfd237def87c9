#pragma once

#include <cstdio>

namespace korvane::platform {

// True when the stream writes to a terminal (a console window on Windows).
bool IsTerminal(std::FILE* stream);

// The windowed program has no console of its own on Windows: its headless commands write to the
// console of the command line that started them, unless their output goes elsewhere already (a
// file or a pipe), and a console shows their UTF-8 as such. Nothing to do elsewhere.
void UseStartingConsole();

} // namespace korvane::platform
