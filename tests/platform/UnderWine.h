#pragma once

#ifdef _WIN32

#include <windows.h>
#include <cstdlib>
#include <fstream>
#include <string>

namespace korvane::testing {

// Wine's answers to some queries differ from Windows' (its devices report little); tests that
// pin those answers down run only under Wine.
inline bool RunningUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Under Wine, in the throw-away prefix of scripts/windows-tests.sh, which carries a marker naming
// its sandbox: only there may a test write machine-wide settings or move real folders.
inline bool InWineSandbox() {
    const char* prefix = std::getenv("WINEPREFIX");
    if (!RunningUnderWine() || prefix == nullptr) {
        return false;
    }
    std::ifstream marker(std::string("\\\\?\\unix") + prefix + "/korvane-sandbox");
    std::string sandbox;
    return std::getline(marker, sandbox) && !sandbox.empty();
}

} // namespace korvane::testing

#endif
