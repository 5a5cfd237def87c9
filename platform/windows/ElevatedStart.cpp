/*
 * Starts the running program again with elevation. The arguments are cut from its own command line
 * and passed to the shell's consent prompt, whose outcome comes back as started, declined or
 * failed.
 */
#include "platform/windows/ElevatedStart.h"

#include <windows.h>
#include <algorithm>
#include <shellapi.h>

namespace korvane::platform::win {

std::wstring ArgumentsAfterProgram(std::wstring_view commandLine) {
    std::size_t at = 0;
    if (!commandLine.empty() && commandLine.front() == L'"') {
        const std::size_t closing = commandLine.find(L'"', 1);
        at = closing == std::wstring_view::npos ? commandLine.size() : closing + 1;
    } else {
        at = std::min(commandLine.find_first_of(L" \t"), commandLine.size());
    }
    // Blanks after the name are skipped. Example: in a.exe   -x y the first blank is at 5, giving
    // -x y. An unclosed quote or a line with no blank leaves nothing.
    at = std::min(commandLine.find_first_not_of(L" \t", at), commandLine.size());
    return std::wstring(commandLine.substr(at));
}

TElevatedStart StartElevated(const std::filesystem::path& program, const std::wstring& arguments) {
    SHELLEXECUTEINFOW start{};
    start.cbSize = sizeof start;
    // The call returns once the program runs or the user declined, so that the caller may end.
    start.fMask = SEE_MASK_NOASYNC;
    start.lpVerb = L"runas";
    start.lpFile = program.c_str();
    // An empty argument string is passed as no parameters at all.
    start.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
    start.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&start)) {
        return TElevatedStart::Started;
    }
    return GetLastError() == ERROR_CANCELLED ? TElevatedStart::Declined : TElevatedStart::Failed;
}

} // namespace korvane::platform::win
