#pragma once

#include <atomic>

namespace korvane::cli {

// Set by Ctrl-C while a TInterruptHandler is installed; long commands poll it and stop.
const std::atomic<bool>& InterruptFlag();

// Installs the Ctrl-C handler for the lifetime of one command.
class TInterruptHandler {
public:
    TInterruptHandler();
    ~TInterruptHandler();
    TInterruptHandler(const TInterruptHandler&) = delete;
    TInterruptHandler& operator=(const TInterruptHandler&) = delete;

private:
    void (*FPrevious)(int);
};

} // namespace korvane::cli
