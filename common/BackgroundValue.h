#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace korvane {

// A value computed once on a worker of its own (a read that may take seconds, such as a network
// share's figures) and taken over by the owner's thread when it polls. The worker shares nothing
// but the record it fills and publishes with one release store; an owner gone first lets go of
// the record, and the worker finishes into a record nobody reads.
template <typename T>
class TBackgroundValue {
public:
    template <typename TCompute>
    explicit TBackgroundValue(TCompute compute) : FState(std::make_shared<TState>()) {
        std::thread([state = FState, compute = std::move(compute)]() mutable {
            state->Value = compute();
            state->Done.store(true, std::memory_order_release);
        }).detach();
    }

    // The value once computed, handed over once; nothing before, and nothing after.
    std::optional<T> Take() {
        if (!FState || !FState->Done.load(std::memory_order_acquire)) {
            return std::nullopt;
        }
        const auto state = std::move(FState);
        return std::move(state->Value);
    }

private:
    struct TState {
        T Value{};
        std::atomic<bool> Done{false};
    };
    std::shared_ptr<TState> FState;
};

} // namespace korvane
