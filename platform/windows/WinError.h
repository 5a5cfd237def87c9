#pragma once

#include <windows.h>
#include <system_error>

namespace korvane::platform::win {

// A Win32 error as an error code: the errors that have a portable meaning (missing, denied, too
// long, ...) as their std::errc, so that code shared with POSIX can test for them; the rest in
// the system category.
std::error_code ErrorOf(DWORD error);

} // namespace korvane::platform::win
