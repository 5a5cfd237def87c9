/*
 * Holds one Win32 handle and closes it when the owner is destroyed, unless Release has handed it
 * on first; copying is deleted so that only one object ever closes a given handle.
 */
#pragma once

#include <windows.h>
#include <utility>

namespace korvane::platform::win {

// Owns a handle that CreateFileW opened; INVALID_HANDLE_VALUE stands for none.
class THandle {
public:
    explicit THandle(HANDLE handle) : FHandle(handle) {}
    ~THandle() {
        if (IsOpen()) {
            CloseHandle(FHandle);
        }
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;

    HANDLE Get() const { return FHandle; }
    HANDLE Release() { return std::exchange(FHandle, INVALID_HANDLE_VALUE); }
    bool IsOpen() const { return FHandle != INVALID_HANDLE_VALUE; }

private:
    HANDLE FHandle;
};

} // namespace korvane::platform::win
