#include "platform/Console.h"

#include <windows.h>
#include <io.h>

namespace korvane::platform {

namespace {

bool HasStandardHandle(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

} // namespace

bool IsTerminal(std::FILE* stream) {
    return ::_isatty(::_fileno(stream)) != 0;
}

void UseStartingConsole() {
    const bool output = HasStandardHandle(STD_OUTPUT_HANDLE);
    const bool errors = HasStandardHandle(STD_ERROR_HANDLE);
    if ((output && errors) || !::AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    if (!output) {
        std::freopen("CONOUT$", "w", stdout);
    }
    if (!errors) {
        std::freopen("CONOUT$", "w", stderr);
    }
}

} // namespace korvane::platform
