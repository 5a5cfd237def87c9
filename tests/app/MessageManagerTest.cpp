/*
 * Exercises TMessageManager, which hands each sent message to the handlers subscribed to exactly
 * its class, in subscription order, before Send returns. Subscribe returns an id, and Unsubscribe
 * needs both that id and the class. The message is built by Send from its arguments and destroyed
 * after the last handler, or at once when nobody listens. Handlers may unsubscribe during a send,
 * and other threads may subscribe while messages go out.
 */
#include "app/MessageManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace korvane {
namespace {

// Two distinct classes carrying the same int value, so the tests can show that delivery follows
// the message class and not the payload type.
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
    // Holds a reference to the test's event list, so the list must outlive every message built
    // from it.
    explicit TTrackedMessage(std::vector<std::string>& events) : FEvents(events) {}
    ~TTrackedMessage() override { FEvents.push_back("freed"); }

private:
    std::vector<std::string>& FEvents;
};

TEST(MessageManager, DeliversToSubscribersOfTheExactClassInOrderOnTheSendingThread) {
    TMessageManager manager;
    std::vector<std::string> events;
    const int sender = 0;
    // A handler receives the sender pointer and the message as its base class, and the cast shows
    // the object really is the class subscribed to.
    manager.Subscribe<TNumberMessage>([&](const void* from, const TMessage& message) {
        const auto* number = dynamic_cast<const TNumberMessage*>(&message);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(from, &sender);
        events.push_back("first " + std::to_string(number->Value()));
    });
    // Subscribed between the two number handlers, so a call here would show up between "first 7"
    // and "second".
    manager.Subscribe<TOtherMessage>(
        [&](const void*, const TMessage&) { events.push_back("other"); });
    manager.Subscribe<TNumberMessage>(
        [&](const void*, const TMessage&) { events.push_back("second"); });

    // The arguments after the sender go to the message's constructor. The events are checked right
    // after, so delivery has finished by the time Send returns.
    manager.Send<TNumberMessage>(&sender, 7);

    EXPECT_EQ(events, (std::vector<std::string>{"first 7", "second"}));
}

TEST(MessageManager, FreesTheMessageAfterTheLastHandlerAndWithoutSubscribers) {
    TMessageManager manager;
    std::vector<std::string> events;
    // Nobody is subscribed yet, and the message is still destroyed before Send returns.
    manager.Send<TTrackedMessage>(nullptr, events);
    EXPECT_EQ(events, std::vector<std::string>{"freed"});

    events.clear();
    manager.Subscribe<TTrackedMessage>(
        [&](const void*, const TMessage&) { events.push_back("handled"); });
    manager.Send<TTrackedMessage>(nullptr, events);
    // "freed" comes after "handled": the message lives until its last handler has returned.
    EXPECT_EQ(events, (std::vector<std::string>{"handled", "freed"}));
}

TEST(MessageManager, UnsubscribeNeedsTheClassAndTheIdAndStopsDelivery) {
    TMessageManager manager;
    int calls = 0;
    const int id =
        manager.Subscribe<TNumberMessage>([&](const void*, const TMessage&) { ++calls; });

    // The id is right but the class is not, so the subscription stays and the next send still
    // reaches it.
    manager.Unsubscribe<TOtherMessage>(id);
    manager.Send<TNumberMessage>(nullptr, 1);
    EXPECT_EQ(calls, 1);

    manager.Unsubscribe<TNumberMessage>(id);
    manager.Send<TNumberMessage>(nullptr, 2);
    EXPECT_EQ(calls, 1);
}

TEST(MessageManager, AHandlerRemovedDuringASendIsNotCalledAfterwards) {
    TMessageManager manager;
    int laterCalls = 0;
    int laterId = 0;
    manager.Subscribe<TNumberMessage>(
        [&](const void*, const TMessage&) { manager.Unsubscribe<TNumberMessage>(laterId); });
    laterId =
        manager.Subscribe<TNumberMessage>([&](const void*, const TMessage&) { ++laterCalls; });

    manager.Send<TNumberMessage>(nullptr, 1);

    EXPECT_EQ(laterCalls, 0);
}

// Two workers add and remove throwaway handlers while the main thread sends 500 messages. The one
// lasting handler must be called exactly once per send.
TEST(MessageManager, SubscriptionsMayChangeOnOtherThreadsWhileMessagesGoOut) {
    TMessageManager manager;
    std::atomic<int> calls{0};
    manager.Subscribe<TNumberMessage>([&](const void*, const TMessage&) { ++calls; });
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 2; ++worker) {
        workers.emplace_back([&manager] {
            for (int round = 0; round < 500; ++round) {
                const int id =
                    manager.Subscribe<TNumberMessage>([](const void*, const TMessage&) {});
                manager.Unsubscribe<TNumberMessage>(id);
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
