#include "platform/Console.h"

#include <io.h>

namespace korvane::platform {

bool IsTerminal(std::FILE* stream) {
    return ::_isatty(::_fileno(stream)) != 0;
}

} // namespace korvane::platform
