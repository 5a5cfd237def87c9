#include "platform/Console.h"

#include <windows.h>
#include <cstdlib>
#include <io.h>

namespace korvane::platform {

namespace {

UINT gEarlierOutputPage = 0;

void PutBackOutputPage() {
    ::SetConsoleOutputCP(gEarlierOutputPage);
}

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
    if (!(output && errors) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!output) {
            std::freopen("CONOUT$", "w", stdout);
        }
        if (!errors) {
            std::freopen("CONOUT$", "w", stderr);
        }
    }
    // The commands write UTF-8, which a console shows as such only in its UTF-8 code page; the
    // console's own is put back when the program ends.
    const UINT page = ::GetConsoleOutputCP();
    if (page != 0 && page != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        gEarlierOutputPage = page;
        std::atexit(PutBackOutputPage);
    }
}

} // namespace korvane::platform
