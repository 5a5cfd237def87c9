/*
 * Tells whether a stream's descriptor is a terminal; preparing the starting console does nothing
 * here.
 */
#include "platform/Console.h"

#include <unistd.h>

namespace korvane::platform {

bool IsTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) == 1;
}

void UseStartingConsole() {}

} // namespace korvane::platform
