/*
 * Each subscription is a shared entry listed in state the manager owns; a TSubscription holds its
 * entry strongly but the state only weakly, so it can outlive the manager. Reset and SendMessage
 * share one mutex, and the Active flag covers the gap between a send copying its receivers and
 * calling them.
 */
#include "common/MessageManager.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace korvane {

struct TSubscription::TEntry {
    TEntry(std::type_index messageClass, std::function<void(const void*, const TMessage&)> handler)
        : MessageClass(messageClass), Handler(std::move(handler)) {}

    std::type_index MessageClass;
    std::function<void(const void*, const TMessage&)> Handler;
    // Cleared under the lock when the subscription goes; a send that copied the entry before
    // checks it right before the call.
    std::atomic<bool> Active{true};
};

struct TSubscription::TState {
    std::mutex Lock;
    std::vector<std::shared_ptr<TEntry>> Entries;
};

TSubscription& TSubscription::operator=(TSubscription&& other) noexcept {
    if (this != &other) {
        // The handler this object held is removed first, so overwriting a subscription never
        // leaves a handler behind.
        Reset();
        FState = std::move(other.FState);
        FEntry = std::move(other.FEntry);
    }
    return *this;
}

TSubscription::~TSubscription() {
    Reset();
}

void TSubscription::Reset() {
    // Both fields are cleared first, so a second Reset or the destructor after a move finds
    // nothing to do; with the manager gone only the entry is dropped.
    const auto entry = std::exchange(FEntry, nullptr);
    const auto state = std::exchange(FState, {}).lock();
    if (entry == nullptr || state == nullptr) {
        return;
    }
    std::lock_guard guard(state->Lock);
    entry->Active.store(false, std::memory_order_release);
    std::erase(state->Entries, entry);
}

TMessageManager::TMessageManager() : FState(std::make_shared<TSubscription::TState>()) {}

TMessageManager::~TMessageManager() = default;

TSubscription TMessageManager::SubscribeToClass(std::type_index messageClass,
                                                TErasedHandler handler) {
    auto entry = std::make_shared<TSubscription::TEntry>(messageClass, std::move(handler));
    std::lock_guard guard(FState->Lock);
    FState->Entries.push_back(entry);
    return TSubscription(FState, std::move(entry));
}

void TMessageManager::SendMessage(const void* sender, std::unique_ptr<TMessage> message) {
    if (!message) {
        return;
    }
    // Matched by the dynamic class exactly: a handler for a base class receives no derived
    // messages.
    const std::type_index messageClass(typeid(*message));
    std::vector<std::shared_ptr<TSubscription::TEntry>> receivers;
    {
        std::lock_guard guard(FState->Lock);
        for (const auto& entry : FState->Entries) {
            if (entry->MessageClass == messageClass) {
                receivers.push_back(entry);
            }
        }
    }
    // Handlers run outside the lock, so they may subscribe or reset without blocking on the
    // non-recursive mutex; entries added during this send are not called by it.
    for (const auto& receiver : receivers) {
        if (receiver->Active.load(std::memory_order_acquire)) {
            receiver->Handler(sender, *message);
        }
    }
}

TMessageManager& DefaultMessageManager() {
    static auto* manager = new TMessageManager;
    return *manager;
}

} // namespace korvane
