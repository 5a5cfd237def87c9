#pragma once

namespace korvane::platform {

// A 32-bit process on 64-bit Windows sees some system folders redirected. Walks and deletions
// switch that off on their own thread so they see the folders as they are on disk. Switches nest:
// only the outermost pair on a thread changes its state, and each thread's state is its own.
// Where the system has no such redirection (Linux, 64-bit processes) both do nothing.
void DisableRedirection();
void RestoreRedirection();

// Keeps the calling thread's redirection off for its lifetime.
class TRedirectionGuard {
public:
    TRedirectionGuard() { DisableRedirection(); }
    ~TRedirectionGuard() { RestoreRedirection(); }
    TRedirectionGuard(const TRedirectionGuard&) = delete;
    TRedirectionGuard& operator=(const TRedirectionGuard&) = delete;
};

} // namespace korvane::platform
