#pragma once

#include <string>
#include <vector>

namespace korvane::platform {

// The arguments the program was started with, after its own name, in UTF-8. Windows hands main()
// its arguments in the ANSI code page, which cannot hold every name a path may have; there they
// are read from the command line's UTF-16 text instead.
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace korvane::platform
