#include "platform/windows/WindowFrame.h"

#include <windows.h>

namespace korvane::platform {

void UseDarkTitleBar(void* nativeWindow) {
    // Loaded at run time: dwmapi is missing on very old systems and the call is only cosmetic.
    using TSetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    constexpr DWORD kUseImmersiveDarkMode = 20;
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    if (dwm == nullptr) {
        return;
    }
    if (auto setAttribute = reinterpret_cast<TSetAttribute>(
            reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")))) {
        const DWORD value = 0xFFFFFFFF;
        setAttribute(static_cast<HWND>(nativeWindow), kUseImmersiveDarkMode, &value, sizeof(value));
    }
    FreeLibrary(dwm);
}

} // namespace korvane::platform
