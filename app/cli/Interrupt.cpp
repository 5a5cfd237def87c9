/*
 * Keeps one process-wide flag that a SIGINT handler sets. Each TInterruptHandler clears the flag
 * and installs the handler, and its destructor restores the previous handler.
 */
#include "app/cli/Interrupt.h"

#include <csignal>

namespace korvane::cli {

namespace {

std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
    gInterrupted.store(true, std::memory_order_relaxed);
}

} // namespace

const std::atomic<bool>& InterruptFlag() {
    return gInterrupted;
}

TInterruptHandler::TInterruptHandler() {
    gInterrupted.store(false, std::memory_order_relaxed);
    FPrevious = std::signal(SIGINT, OnInterrupt);
}

TInterruptHandler::~TInterruptHandler() {
    std::signal(SIGINT, FPrevious);
}

} // namespace korvane::cli
