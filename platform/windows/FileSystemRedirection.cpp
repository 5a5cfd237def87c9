/*
 * Turns off the WOW64 file-system redirection for the calling thread, with nesting. Each thread
 * counts its own calls: only the outermost DisableRedirection switches redirection off, and only
 * the matching last RestoreRedirection switches it back. Example: disable, disable, restore,
 * restore moves the depth through 1, 2, 1, 0, and the revert happens at 0.
 */
#include "platform/FileSystemRedirection.h"

#include "platform/windows/WinPath.h"

#include <windows.h>

namespace korvane::platform {

namespace {

using TDisableFunction = BOOL(WINAPI*)(PVOID*);
using TRevertFunction = BOOL(WINAPI*)(PVOID);

// The pair exists only in Windows versions that have the 32-bit subsystem; a 64-bit process gets
// FALSE from it, and then the helpers do nothing.
struct TRedirectionFunctions {
    TDisableFunction Disable = nullptr;
    TRevertFunction Revert = nullptr;

    TRedirectionFunctions() {
        const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        if (kernel == nullptr) {
            return;
        }
        Disable = reinterpret_cast<TDisableFunction>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "Wow64DisableWow64FsRedirection")));
        Revert = reinterpret_cast<TRevertFunction>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "Wow64RevertWow64FsRedirection")));
        // Either both functions are used or neither, so a revert never lacks its disable.
        if (Disable == nullptr || Revert == nullptr) {
            Disable = nullptr;
            Revert = nullptr;
        }
    }
};

const TRedirectionFunctions& Functions() {
    // Looked up once per process; the first use of the local static initialises it for all
    // threads.
    static const TRedirectionFunctions functions;
    return functions;
}

struct TThreadRedirection {
    int Depth = 0;
    bool Switched = false;
    PVOID OldValue = nullptr;
};

thread_local TThreadRedirection tRedirection;

} // namespace

void DisableRedirection() {
    if (tRedirection.Depth++ > 0) {
        return;
    }
    const auto& functions = Functions();
    tRedirection.Switched =
        functions.Disable != nullptr && functions.Disable(&tRedirection.OldValue) != FALSE;
}

void RestoreRedirection() {
    // A restore with no disable outstanding is ignored, so the depth never goes below zero.
    if (tRedirection.Depth == 0 || --tRedirection.Depth > 0) {
        return;
    }
    if (tRedirection.Switched) {
        Functions().Revert(tRedirection.OldValue);
        tRedirection.Switched = false;
    }
}

} // namespace korvane::platform
