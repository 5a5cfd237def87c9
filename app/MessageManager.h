#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>
#include <vector>

namespace korvane {

// Base of every application message; handlers tell the classes apart with dynamic_cast.
class TMessage {
public:
    TMessage() = default;
    TMessage(const TMessage&) = delete;
    TMessage& operator=(const TMessage&) = delete;
    virtual ~TMessage() = default;
};

// A message that carries one value, copied in when the message is made.
template <typename T>
class TValueMessage : public TMessage {
public:
    explicit TValueMessage(T value) : FValue(std::move(value)) {}
    const T& Value() const { return FValue; }

private:
    T FValue;
};

// Handlers receive the sender (may be null) and the message.
using TMessageHandler = std::function<void(const void* sender, const TMessage& message)>;

// Delivers messages to the handlers subscribed to their exact class, synchronously on the
// sending thread. Subscriptions may change from any thread, also from inside a handler: a handler
// removed while a send is under way is not called after its removal.
class TMessageManager {
public:
    template <typename TMsg>
    int Subscribe(TMessageHandler handler) {
        return SubscribeToClass(typeid(TMsg), std::move(handler));
    }

    template <typename TMsg>
    void Unsubscribe(int id) {
        UnsubscribeFromClass(typeid(TMsg), id);
    }

    int SubscribeToClass(std::type_index messageClass, TMessageHandler handler);
    void UnsubscribeFromClass(std::type_index messageClass, int id);

    // Returns after the last handler has returned; the message is freed before the return, also
    // when a handler throws (the exception then reaches the sender).
    void SendMessage(const void* sender, std::unique_ptr<TMessage> message);

    template <typename TMsg, typename... TArgs>
    void Send(const void* sender, TArgs&&... args) {
        SendMessage(sender, std::make_unique<TMsg>(std::forward<TArgs>(args)...));
    }

private:
    struct TSubscription;

    std::mutex FLock;
    int FLastId = 0;
    std::vector<std::shared_ptr<TSubscription>> FSubscriptions;
};

// The process-wide message manager, created on first use and kept until the process ends.
TMessageManager& DefaultMessageManager();

} // namespace korvane
