/*
 * Checks the order in which receivers are served, what happens when they come and go during a
 * dispatch, and the queue that delivers one message per frame. The dispatcher is shared by the
 * whole process, so the fixture takes its receivers off again after each test. deliver() sends at
 * once and answers the log as one line, while queued messages move only when frame() drives the
 * scheduler. A test that queues messages must run enough frames to empty the queue, or the rest
 * would reach a later test.
 */
#include <memory>

#include "game/core/GameEventDispatcher.h"
#include "game/core/tests/CoreTestSupport.h"

namespace ashvale {
namespace test {
namespace {

// Events of these tests; every test leaves the dispatcher without receivers.
constexpr GameEvent kE = 1001;
constexpr GameEvent kF = 1002;
// No test registers a receiver for this event.
constexpr GameEvent kNobody = 1003;

// Counts its destruction.
class CountedMessage : public Message {
public:
    CountedMessage(GameEvent event, int arg1, int* destroyedCount) : Message(event, arg1, 0), destroyed(destroyedCount) {}
    ~CountedMessage() override { ++*destroyed; }

    // Not owned. The dispatcher deletes a queued message after its delivery, so the counter must
    // live until then.
    int* destroyed;
};

class GameEventDispatcherTest : public CoreTest {
protected:
    void TearDown() override
    {
        // The dispatcher outlives the receivers, so they have to be taken off before the fixture
        // destroys them.
        for (auto& receiver : receivers) {
            dispatcher->unregisterEventReceiver(receiver.get());
        }
        CoreTest::TearDown();
    }

    RecordingReceiver* receiver(const std::string& name)
    {
        // Each receiver is allocated on its own, so its address holds when the vector grows; the
        // dispatcher and the tests keep plain pointers to it.
        receivers.push_back(std::make_unique<RecordingReceiver>(name, &log));
        return receivers.back().get();
    }

    std::string deliver(GameEvent event)
    {
        // Each answer covers one dispatch only, together with the dispatches nested in it.
        log.clear();
        dispatcher->sendMessage(Message(event, 0, 0));
        return joined(log);
    }

    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    std::vector<std::unique_ptr<RecordingReceiver>> receivers;
};

TEST_F(GameEventDispatcherTest, ReceiversAreServedInAscendingPriority)
{
    dispatcher->registerEventReceiver(receiver("A"), kE, 0);
    dispatcher->registerEventReceiver(receiver("B"), kE, 500);
    dispatcher->registerEventReceiver(receiver("C"), kE, -100);

    EXPECT_EQ(deliver(kE), "C:1001 A:1001 B:1001");
    EXPECT_EQ(deliver(kF), "");
}

TEST_F(GameEventDispatcherTest, EqualPrioritiesAreServedInRegistrationOrderAtAnyLength)
{
    std::string expected;
    for (int i = 0; i < 30; ++i) {
        std::string name = "R" + std::to_string(i);
        // Even numbers get priority 0 and odd ones 10, so the order is R0, R2 to R28, then R1, R3
        // to R29. Thirty entries are used because an unstable sort may keep a short list in order
        // by chance.
        dispatcher->registerEventReceiver(receiver(name), kE, i % 2 == 0 ? 0 : 10);
    }
    for (int priority : {0, 10}) {
        for (int i = priority == 0 ? 0 : 1; i < 30; i += 2) {
            expected += (expected.empty() ? "" : " ") + std::string("R") + std::to_string(i) + ":1001";
        }
    }
    EXPECT_EQ(deliver(kE), expected);
}

TEST_F(GameEventDispatcherTest, RegisteringTwiceOrRemovingAStrangerChangesNothing)
{
    RecordingReceiver* a = receiver("A");
    RecordingReceiver* b = receiver("B");
    dispatcher->registerEventReceiver(a, kE, 5);
    dispatcher->registerEventReceiver(b, kE, 0);
    // The repeat is ignored together with its priority: -5 would put A before B, but A keeps 5 and
    // comes second.
    dispatcher->registerEventReceiver(a, kE, -5);
    dispatcher->unregisterEventReceiver(receiver("stranger"), kE);
    dispatcher->unregisterEventReceiver(a, kNobody);

    EXPECT_EQ(deliver(kE), "B:1001 A:1001");
}

TEST_F(GameEventDispatcherTest, TheFirstPriorityOfAReceiverIsKeptAcrossRemoval)
{
    RecordingReceiver* a = receiver("A");
    dispatcher->registerEventReceiver(receiver("B"), kE, 0);
    dispatcher->registerEventReceiver(a, kE, 10);
    dispatcher->unregisterEventReceiver(a, kE);
    EXPECT_EQ(deliver(kE), "B:1001");

    // The 10 given first still holds after the removal, so A follows B; the new -5 would have put
    // it in front.
    dispatcher->registerEventReceiver(a, kE, -5);
    EXPECT_EQ(deliver(kE), "B:1001 A:1001");
}

TEST_F(GameEventDispatcherTest, RemovingFromEveryEventLeavesTheOthers)
{
    RecordingReceiver* a = receiver("A");
    dispatcher->registerEventReceiver(a, kE, 0);
    dispatcher->registerEventReceiver(a, kF, 0);
    dispatcher->registerEventReceiver(receiver("B"), kF, 1);

    // Without an event the removal covers both kE and kF, and B stays on kF.
    dispatcher->unregisterEventReceiver(a);

    EXPECT_EQ(deliver(kE), "");
    EXPECT_EQ(deliver(kF), "B:1002");
}

TEST_F(GameEventDispatcherTest, AReceiverRegisteredDuringADispatchWaitsForTheNextOne)
{
    RecordingReceiver* a = receiver("A");
    RecordingReceiver* late = receiver("late");
    // The reaction runs in both dispatches; the second registration is a repeat and changes
    // nothing. Priority -100 puts the newcomer ahead of A, but only from the second dispatch on.
    a->reaction = [&](const Message&) { dispatcher->registerEventReceiver(late, kE, -100); };
    dispatcher->registerEventReceiver(a, kE, 0);

    EXPECT_EQ(deliver(kE), "A:1001");
    EXPECT_EQ(deliver(kE), "late:1001 A:1001");
}

TEST_F(GameEventDispatcherTest, AReceiverRemovedDuringADispatchGetsNothingMoreFromIt)
{
    RecordingReceiver* a = receiver("A");
    RecordingReceiver* b = receiver("B");
    RecordingReceiver* c = receiver("C");
    bool nested = false;
    a->reaction = [&](const Message&) {
        // Without this flag the nested dispatch would call the reaction again without end.
        if (!nested) {
            nested = true;
            dispatcher->unregisterEventReceiver(c, kE);
            // A nested dispatch of the same event skips the removed receiver too.
            dispatcher->sendMessage(Message(kE, 1, 0));
        }
    };
    dispatcher->registerEventReceiver(a, kE, 0);
    dispatcher->registerEventReceiver(b, kE, 1);
    dispatcher->registerEventReceiver(c, kE, 2);

    // The outer dispatch serves A, whose nested dispatch serves A and B, and then the outer one
    // goes on to B. C is skipped in both, since a removal takes effect at once.
    EXPECT_EQ(deliver(kE), "A:1001 A:1001 B:1001 B:1001");
    EXPECT_EQ(deliver(kE), "A:1001 B:1001");
}

TEST_F(GameEventDispatcherTest, PendingChangesApplyWhenTheOutermostDispatchEnds)
{
    RecordingReceiver* a = receiver("A");
    RecordingReceiver* late = receiver("late");
    a->reaction = [&](const Message&) {
        dispatcher->registerEventReceiver(late, kF, 0);
        // Nested and for nobody: it must not apply the pending registration yet.
        dispatcher->sendMessage(Message(kNobody, 0, 0));
        // The kE dispatch is still running, so the registration is pending even for a different
        // event, and this message reaches nobody.
        dispatcher->sendMessage(Message(kF, 0, 0));
    };
    dispatcher->registerEventReceiver(a, kE, 0);

    EXPECT_EQ(deliver(kE), "A:1001");
    EXPECT_EQ(deliver(kF), "late:1002");
}

TEST_F(GameEventDispatcherTest, TheLastOfRegistrationAndRemovalDuringADispatchWins)
{
    RecordingReceiver* a = receiver("A");
    RecordingReceiver* removedThenAdded = receiver("removedThenAdded");
    RecordingReceiver* addedThenRemoved = receiver("addedThenRemoved");
    RecordingReceiver* newcomer = receiver("newcomer");
    RecordingReceiver* fleeting = receiver("fleeting");
    dispatcher->registerEventReceiver(removedThenAdded, kE, 10);
    dispatcher->registerEventReceiver(addedThenRemoved, kE, 20);
    // Four cases: removed then added, a repeated registration then removed, and two newcomers
    // whose pending registration is withdrawn, one by the removal from every event and one by the
    // removal from kE.
    a->reaction = [&](const Message&) {
        dispatcher->unregisterEventReceiver(removedThenAdded, kE);
        dispatcher->registerEventReceiver(removedThenAdded, kE, -50);
        dispatcher->registerEventReceiver(addedThenRemoved, kE, 0);
        dispatcher->unregisterEventReceiver(addedThenRemoved, kE);
        dispatcher->registerEventReceiver(newcomer, kE, 0);
        dispatcher->unregisterEventReceiver(newcomer);
        dispatcher->registerEventReceiver(fleeting, kE, 0);
        dispatcher->unregisterEventReceiver(fleeting, kE);
    };
    dispatcher->registerEventReceiver(a, kE, 0);

    EXPECT_EQ(deliver(kE), "A:1001");
    // Keeps the second dispatch from making the same changes again.
    a->reaction = nullptr;
    // The receiver added back missed the rest of the first dispatch and returns in the next. It
    // comes after A, so its first priority of 10 still holds, not the -50.
    EXPECT_EQ(deliver(kE), "A:1001 removedThenAdded:1001");
}

TEST_F(GameEventDispatcherTest, AReceiverMayDestroyItselfAfterRemovingItselfDuringADispatch)
{
    // Not made by receiver(), because it deletes itself and the fixture would delete it a second
    // time.
    auto* transient = new RecordingReceiver("transient", &log);
    transient->reaction = [&](const Message&) {
        dispatcher->registerEventReceiver(transient, kF, 0);
        // Clears the kE entry and the pending one for kF, so that no pointer to the receiver is
        // used after the delete.
        dispatcher->unregisterEventReceiver(transient);
        // This also destroys the running lambda, which is a member of the receiver, so nothing may
        // follow it here.
        delete transient;
    };
    dispatcher->registerEventReceiver(transient, kE, 0);
    dispatcher->registerEventReceiver(receiver("B"), kE, 1);

    EXPECT_EQ(deliver(kE), "transient:1001 B:1001");
    EXPECT_EQ(deliver(kE), "B:1001");
    EXPECT_EQ(deliver(kF), "");
}

TEST_F(GameEventDispatcherTest, QueuedMessagesArriveOnePerFrameInOrder)
{
    RecordingReceiver* a = receiver("A");
    EventLog args;
    // The log shows only the event number; the arguments tell the three messages apart.
    a->reaction = [&](const Message& message) { args.push_back(std::to_string(message.getArg1())); };
    dispatcher->registerEventReceiver(a, kE, 0);
    int destroyed = 0;

    for (int i = 1; i <= 3; ++i) {
        // The dispatcher takes ownership. Nothing is delivered until a frame runs.
        dispatcher->sendAsyncMessage(new CountedMessage(kE, i, &destroyed));
    }
    EXPECT_TRUE(args.empty());

    for (int frameNumber = 1; frameNumber <= 3; ++frameNumber) {
        frame();
        EXPECT_EQ(args.size(), static_cast<size_t>(frameNumber));
        EXPECT_EQ(destroyed, frameNumber);
    }
    // A frame with an empty queue delivers nothing, so the list still ends at 3.
    frame();
    EXPECT_EQ(joined(args), "1 2 3");
}

TEST_F(GameEventDispatcherTest, AMessageQueuedDuringADeliveryWaitsForALaterFrame)
{
    RecordingReceiver* a = receiver("A");
    int destroyed = 0;
    a->reaction = [&](const Message& message) {
        // Only the first message queues another; otherwise each delivery would queue the next one
        // and the queue would never empty.
        if (message.getArg1() == 1) {
            dispatcher->sendAsyncMessage(new CountedMessage(kE, 2, &destroyed));
        }
    };
    dispatcher->registerEventReceiver(a, kE, 0);

    dispatcher->sendAsyncMessage(new CountedMessage(kE, 1, &destroyed));
    frame();
    // The second message was queued while this frame was delivering, and must not arrive in the
    // same frame.
    EXPECT_EQ(joined(log), "A:1001");
    frame();
    EXPECT_EQ(joined(log), "A:1001 A:1001");
    EXPECT_EQ(destroyed, 2);
}

TEST_F(GameEventDispatcherTest, AQueuedMessageForNobodyIsStillDestroyed)
{
    int destroyed = 0;
    dispatcher->sendAsyncMessage(new CountedMessage(kNobody, 0, &destroyed));
    // The message leaves the queue and is deleted even though no receiver handles it.
    frame();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(GameEventDispatcherTest, QueuedMessagesStillArriveWithADirectorMadeAnew)
{
    RecordingReceiver* a = receiver("A");
    dispatcher->registerEventReceiver(a, kE, 0);
    // The dispatcher was scheduled with the old director. frame() drives the new one's scheduler,
    // so the message arrives only if the dispatcher is scheduled there too.
    kite::KTDirector::sharedDirector()->purgeDirector();
    kite::KTDirector::sharedDirector();
    int destroyed = 0;
    dispatcher->sendAsyncMessage(new CountedMessage(kE, 1, &destroyed));
    frame();
    EXPECT_EQ(joined(log), "A:1001");
    EXPECT_EQ(destroyed, 1);
}

TEST_F(GameEventDispatcherTest, PrintReceiverListWritesItsHeading)
{
    testing::internal::CaptureStdout();
    dispatcher->printReceiverList();
    // No receivers are registered at this point, so nothing follows the heading.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ReceiverList: \n");
}

} // namespace
} // namespace test
} // namespace ashvale
