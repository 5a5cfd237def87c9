#include "platform/CommandLine.h"

#include "platform/windows/CommandLineArguments.h"
#include "platform/windows/WinText.h"

#include <windows.h>
#include <shellapi.h>

namespace korvane::platform {

namespace win {

std::vector<std::string> ArgumentsInUtf8(const std::wstring& commandLine) {
    // An empty line would make the system read the running program's own name instead.
    if (commandLine.empty()) {
        return {};
    }
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(commandLine.c_str(), &count);
    if (words == nullptr) {
        return {};
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        arguments.push_back(WideToUtf8(words[i]));
    }
    ::LocalFree(words);
    return arguments;
}

} // namespace win

std::vector<std::string> ProgramArguments(int, char**) {
    return win::ArgumentsInUtf8(::GetCommandLineW());
}

} // namespace korvane::platform
