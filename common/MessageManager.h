#pragma once

// The common layer: the log, the language controller, the message bus and small utilities shared
// by the engine subsystems. It may use the platform and base layers, never a subsystem or Qt.

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>

namespace korvane {

// Base of every application message. A handler is subscribed to one exact class and receives
// messages of that class only, already typed.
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

class TMessageManager;

// A handler's place in a message manager, held by whoever subscribed. The handler goes when the
// subscription does (destroyed, reset or overwritten by a move), so an object that keeps its
// subscriptions as members is never called after it is gone. It may outlive its manager.
class [[nodiscard]] TSubscription {
public:
    TSubscription() = default;
    TSubscription(TSubscription&& other) noexcept = default;
    TSubscription& operator=(TSubscription&& other) noexcept;
    TSubscription(const TSubscription&) = delete;
    TSubscription& operator=(const TSubscription&) = delete;
    ~TSubscription();

    // Removes the handler now; nothing when it is already gone.
    void Reset();
    explicit operator bool() const { return FEntry != nullptr; }

private:
    friend class TMessageManager;
    struct TState;
    struct TEntry;

    TSubscription(std::weak_ptr<TState> state, std::shared_ptr<TEntry> entry)
        : FState(std::move(state)), FEntry(std::move(entry)) {}

    std::weak_ptr<TState> FState;
    std::shared_ptr<TEntry> FEntry;
};

// Delivers messages to the handlers subscribed to their exact class, synchronously on the
// sending thread, in the order of subscription. Subscriptions may come and go from any thread,
// also from inside a handler: a handler removed while a send is under way is not called after
// its removal.
class TMessageManager {
public:
    TMessageManager();
    ~TMessageManager();
    TMessageManager(const TMessageManager&) = delete;
    TMessageManager& operator=(const TMessageManager&) = delete;

    // handler(const TMsg&) or handler(const void* sender, const TMsg&); the sender may be null.
    template <typename TMsg, typename THandler>
    TSubscription Subscribe(THandler handler) {
        static_assert(std::is_base_of_v<TMessage, TMsg>, "messages derive from TMessage");
        // The entry is found by the exact class of the message, so the downcast always holds.
        if constexpr (std::is_invocable_v<THandler&, const void*, const TMsg&>) {
            return SubscribeToClass(typeid(TMsg), [handler = std::move(handler)](
                                                      const void* sender, const TMessage& message) {
                handler(sender, static_cast<const TMsg&>(message));
            });
        } else {
            static_assert(std::is_invocable_v<THandler&, const TMsg&>,
                          "a handler takes the message, after the sender or alone");
            return SubscribeToClass(
                typeid(TMsg), [handler = std::move(handler)](const void*, const TMessage& message) {
                    handler(static_cast<const TMsg&>(message));
                });
        }
    }

    // Returns after the last handler has returned; the message is freed before the return, also
    // when a handler throws (the exception then reaches the sender).
    void SendMessage(const void* sender, std::unique_ptr<TMessage> message);

    template <typename TMsg, typename... TArgs>
    void Send(const void* sender, TArgs&&... args) {
        SendMessage(sender, std::make_unique<TMsg>(std::forward<TArgs>(args)...));
    }

private:
    using TErasedHandler = std::function<void(const void* sender, const TMessage& message)>;

    TSubscription SubscribeToClass(std::type_index messageClass, TErasedHandler handler);

    std::shared_ptr<TSubscription::TState> FState;
};

// The process-wide message manager, created on first use and kept until the process ends.
TMessageManager& DefaultMessageManager();

} // namespace korvane
