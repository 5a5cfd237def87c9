/*
 * Checks the message manager. Subscribe registers a handler for one exact message class and
 * returns a TSubscription that keeps the handler active. Send builds the message from its
 * arguments, calls each matching handler in subscription order on the calling thread, then frees
 * the message. The tests cover moving a subscription, handlers that end or create subscriptions
 * during a send, a subscription outliving its manager, and subscriptions changing on other threads
 * while messages go out.
 */
#include "common/MessageManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvane {
namespace {

// Two classes with the same int payload, so the tests can show that delivery goes by exact class
// and not by payload type.
class TNumberMessage : public TValueMessage<int> {
public:
    using TValueMessage::TValueMessage;
};

class TOtherMessage : public TValueMessage<int> {
public:
    using TValueMessage::TValueMessage;
};

// Counts its own destruction, so a test sees when the manager frees it.
class TTrackedMessage : public TMessage {
public:
    // Holds a reference to the caller's event list, which must outlive the message.
    explicit TTrackedMessage(std::vector<std::string>& events) : FEvents(events) {}
    ~TTrackedMessage() override { FEvents.push_back("freed"); }

private:
    std::vector<std::string>& FEvents;
};

TEST(MessageManager, DeliversToSubscribersOfTheExactClassInOrderOnTheSendingThread) {
    TMessageManager manager;
    std::vector<std::string> events;
    const int sender = 0;
    // A handler may take the sender pointer as well as the message, or the message alone.
    const auto first =
        manager.Subscribe<TNumberMessage>([&](const void* from, const TNumberMessage& number) {
            EXPECT_EQ(from, &sender);
            events.push_back("first " + std::to_string(number.Value()));
        });
    const auto other =
        manager.Subscribe<TOtherMessage>([&](const TOtherMessage&) { events.push_back("other"); });
    const auto second = manager.Subscribe<TNumberMessage>(
        [&](const TNumberMessage&) { events.push_back("second"); });

    // Send constructs the message from 7, and only the two number handlers run, first before
    // second.
    manager.Send<TNumberMessage>(&sender, 7);

    EXPECT_EQ(events, (std::vector<std::string>{"first 7", "second"}));
}

TEST(MessageManager, FreesTheMessageAfterTheLastHandlerAndWithoutSubscribers) {
    TMessageManager manager;
    std::vector<std::string> events;
    // With no subscriber the message is still freed before Send returns.
    manager.Send<TTrackedMessage>(nullptr, events);
    EXPECT_EQ(events, std::vector<std::string>{"freed"});

    events.clear();
    const auto subscription = manager.Subscribe<TTrackedMessage>(
        [&](const TTrackedMessage&) { events.push_back("handled"); });
    manager.Send<TTrackedMessage>(nullptr, events);
    // The message is freed only after the last handler has returned.
    EXPECT_EQ(events, (std::vector<std::string>{"handled", "freed"}));
}

TEST(MessageManager, DeliveryLastsAsLongAsTheSubscriptionWhereverItIsMoved) {
    TMessageManager manager;
    int calls = 0;
    TSubscription kept;
    {
        auto subscription =
            manager.Subscribe<TNumberMessage>([&](const TNumberMessage&) { ++calls; });
        // The move leaves the source empty, while the handler keeps running through the moved-to
        // object.
        kept = std::move(subscription);
        EXPECT_FALSE(subscription);
    }
    manager.Send<TNumberMessage>(nullptr, 1);
    EXPECT_EQ(calls, 1);

    // Overwriting a subscription ends the handler it held.
    kept = manager.Subscribe<TOtherMessage>([](const TOtherMessage&) {});
    manager.Send<TNumberMessage>(nullptr, 2);
    EXPECT_EQ(calls, 1);

    std::optional<TSubscription> scoped =
        manager.Subscribe<TNumberMessage>([&](const TNumberMessage&) { ++calls; });
    manager.Send<TNumberMessage>(nullptr, 3);
    EXPECT_EQ(calls, 2);
    // Resetting the optional destroys the subscription and ends its handler.
    scoped.reset();
    manager.Send<TNumberMessage>(nullptr, 4);
    EXPECT_EQ(calls, 2);
}

TEST(MessageManager, AHandlerRemovedDuringASendIsNotCalledAfterwards) {
    TMessageManager manager;
    int laterCalls = 0;
    TSubscription later;
    const auto first =
        manager.Subscribe<TNumberMessage>([&](const TNumberMessage&) { later.Reset(); });
    later = manager.Subscribe<TNumberMessage>([&](const TNumberMessage&) { ++laterCalls; });

    manager.Send<TNumberMessage>(nullptr, 1);

    EXPECT_EQ(laterCalls, 0);
    EXPECT_FALSE(later);
}

TEST(MessageManager, AHandlerMayEndItsOwnSubscriptionAndSubscribeAnother) {
    TMessageManager manager;
    std::vector<std::string> events;
    TSubscription current;
    // The handler replaces the very subscription that is calling it, so message 1 reaches only the
    // first handler and message 2 only the new one.
    current = manager.Subscribe<TNumberMessage>([&](const TNumberMessage& message) {
        events.push_back("once " + std::to_string(message.Value()));
        current = manager.Subscribe<TNumberMessage>([&](const TNumberMessage& next) {
            events.push_back("then " + std::to_string(next.Value()));
        });
    });

    manager.Send<TNumberMessage>(nullptr, 1);
    manager.Send<TNumberMessage>(nullptr, 2);

    EXPECT_EQ(events, (std::vector<std::string>{"once 1", "then 2"}));
}

TEST(MessageManager, ASubscriptionMayOutliveItsManager) {
    TSubscription subscription;
    {
        TMessageManager manager;
        subscription = manager.Subscribe<TNumberMessage>([](const TNumberMessage&) {});
    }
    // The subscription stays set after its manager is destroyed and can still be reset.
    EXPECT_TRUE(subscription);
    subscription.Reset();
    EXPECT_FALSE(subscription);
}

TEST(MessageManager, SubscriptionsMayChangeOnOtherThreadsWhileMessagesGoOut) {
    TMessageManager manager;
    std::atomic<int> calls{0};
    const auto counting =
        manager.Subscribe<TNumberMessage>([&](const TNumberMessage&) { ++calls; });
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 2; ++worker) {
        // Two workers each subscribe and reset 500 times while the main thread sends, and the
        // counting handler must still receive all 500 sends.
        workers.emplace_back([&manager] {
            for (int round = 0; round < 500; ++round) {
                auto subscription = manager.Subscribe<TNumberMessage>([](const TNumberMessage&) {});
                subscription.Reset();
            }
        });
    }
    for (int round = 0; round < 500; ++round) {
        manager.Send<TNumberMessage>(nullptr, round);
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(calls.load(), 500);
}

} // namespace
} // namespace korvane
