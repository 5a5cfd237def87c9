/*
 * Keeps subscriptions as shared records in a list guarded by a mutex. Sending copies the matching
 * records under the lock and calls them after releasing it, so handlers may subscribe or
 * unsubscribe without deadlock. The Active flag, cleared on unsubscribe, keeps a send that already
 * copied a record from calling it afterwards.
 */
#include "app/MessageManager.h"

#include <algorithm>
#include <atomic>

namespace korvane {

struct TMessageManager::TSubscription {
    TSubscription(std::type_index messageClass, int id, TMessageHandler handler)
        : MessageClass(messageClass), Id(id), Handler(std::move(handler)) {}

    std::type_index MessageClass;
    int Id;
    TMessageHandler Handler;
    // Cleared before the record leaves the list; shared ownership keeps a copied record alive for
    // a send still under way.
    std::atomic<bool> Active{true};
};

int TMessageManager::SubscribeToClass(std::type_index messageClass, TMessageHandler handler) {
    std::lock_guard guard(FLock);
    const int id = ++FLastId;
    FSubscriptions.push_back(std::make_shared<TSubscription>(messageClass, id, std::move(handler)));
    return id;
}

void TMessageManager::UnsubscribeFromClass(std::type_index messageClass, int id) {
    std::lock_guard guard(FLock);
    const auto it = std::find_if(FSubscriptions.begin(), FSubscriptions.end(),
                                 [&](const std::shared_ptr<TSubscription>& subscription) {
                                     return subscription->Id == id &&
                                            subscription->MessageClass == messageClass;
                                 });
    if (it != FSubscriptions.end()) {
        (*it)->Active.store(false, std::memory_order_release);
        FSubscriptions.erase(it);
    }
}

void TMessageManager::SendMessage(const void* sender, std::unique_ptr<TMessage> message) {
    if (!message) {
        return;
    }
    // typeid of the dereferenced message gives its dynamic class, so only exact-class subscribers
    // run; a subscriber to a base class receives nothing for derived messages.
    const std::type_index messageClass(typeid(*message));
    std::vector<std::shared_ptr<TSubscription>> receivers;
    {
        std::lock_guard guard(FLock);
        for (const auto& subscription : FSubscriptions) {
            if (subscription->MessageClass == messageClass) {
                receivers.push_back(subscription);
            }
        }
    }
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
