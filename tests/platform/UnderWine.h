#pragma once

#ifdef _WIN32

#include <windows.h>

namespace korvane::testing {

// Wine's answers to some queries differ from Windows' (its devices report little); tests that
// pin those answers down run only under Wine.
inline bool RunningUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace korvane::testing

#endif
