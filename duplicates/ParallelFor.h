#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace korvane {

// Calls work(index, state) for every index below count on up to `threads` threads, the calling
// one among them, each with a TState of its own (its buffers), and returns when all are done; the
// threads' writes are then visible to the caller. The first exception a thread throws stops the
// handing out of work and is thrown again here.
template <typename TState, typename TWork>
void ParallelFor(std::size_t count, std::size_t threads, TWork&& work) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto run = [&] {
        try {
            TState state;
            for (std::size_t index = next.fetch_add(1, std::memory_order_relaxed); index < count;
                 index = next.fetch_add(1, std::memory_order_relaxed)) {
                work(index, state);
            }
        } catch (...) {
            next.store(count, std::memory_order_relaxed);
            const std::lock_guard lock(failureLock);
            if (!failure) {
                failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min(threads, count);
    for (std::size_t helper = 1; helper < wanted; ++helper) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            break; // fewer threads than asked: the ones there do all the work
        }
    }
    run();
    for (auto& helper : helpers) {
        helper.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace korvane
