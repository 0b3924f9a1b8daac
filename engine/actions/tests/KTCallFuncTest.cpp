/*
 * Runs call-back actions on nodes frame by frame and compares a shared event log with the exact
 * order expected. The fixture's receiver, the frame runner and the script engine append to that
 * one log, so an entry shows both that a call happened and when. Other tests read retain counts to
 * pin who owns the receiver, the object argument and the script handles. Several push a pool of
 * their own, so that popping it destroys the autoreleased actions at a known moment.
 */
#include "engine/actions/KTCallFunc.h"

#include <algorithm>
#include <typeinfo>

#include <gtest/gtest.h>

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/tests/ActionProbes.h"
#include "engine/base/KTNodeRGBA.h"

namespace kite {
namespace test {
namespace {

// A game object whose member functions the call-backs call; notes each call.
class Receiver : public KTObject {
public:
    explicit Receiver(EventLog* eventLog) : log(eventLog) {}

    void ping() { log->push_back("ping"); }
    // The tag in the entry shows which node was passed, so a test sets the tag before it runs any
    // frames.
    void withNode(KTNode* node) { log->push_back("node " + std::to_string(node->getTag())); }
    void withData(KTNode* node, void* data)
    {
        // The data pointer is read when the call happens, so the int it points to must still be
        // alive then and its value at that moment is logged.
        log->push_back("data " + std::to_string(node->getTag()) + " " + std::to_string(*static_cast<int*>(data)));
    }
    void withObject(KTObject* object) { log->push_back("object " + std::to_string(object->objectId)); }
    void withFadedNode(KTNode* node)
    {
        // The cast must succeed, since its result is used unchecked: this member may be run only
        // on a KTNodeRGBA.
        log->push_back("faded " + std::to_string(dynamic_cast<KTNodeRGBA*>(node)->getOpacity()));
    }

    EventLog* log;
};

// Notes call-back script events and hands out new handles (the old one plus 100).
class CallFuncScriptEngine : public RecordingScriptEngine {
public:
    explicit CallFuncScriptEngine(EventLog* eventLog) : RecordingScriptEngine(eventLog), calls(eventLog) {}

    int reallocateScriptHandler(int handler) override { return handler + 100; }
    // A null target gives "script 7", a node with tag 9 gives "script 8 node 9". The log thus
    // tells a handler called without a node from one called with it.
    int executeCallFuncActionEvent(KTCallFunc* action, KTObject* target) override
    {
        calls->push_back("script " + std::to_string(action->getScriptHandler()) +
                         (target ? " node " + std::to_string(static_cast<KTNode*>(target)->getTag()) : ""));
        return 0;
    }

private:
    EventLog* calls;
};

class CallFuncTest : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        // The fixture owns this first reference. Retain counts in the tests therefore start at 1,
        // and each action that holds the receiver adds one.
        receiver = new Receiver(&log);
    }
    void TearDown() override
    {
        // Drops only the fixture's reference; an action that is still alive keeps its own until it
        // is destroyed.
        receiver->release();
        ActionTest::TearDown();
    }

    Receiver* receiver = nullptr;
};

TEST_F(CallFuncTest, CallBacksRunInSequenceOrderAtTheirFrame)
{
    KTNode* node = runningNode();
    node->setTag(4);
    int value = 42;
    KTObject* object = (new KTObject())->autorelease();
    // The first frame counts as time zero, so ping runs in frame 1. The half-second delay then
    // needs two steps of 0.25 and ends in frame 3, where the three remaining call-backs run one
    // after another without costing further frames.
    node->runAction(KTSequence::create(
        KTCallFunc::create(receiver, static_cast<SEL_CallFunc>(&Receiver::ping)), KTDelayTime::create(0.5f),
        KTCallFuncN::create(receiver, static_cast<SEL_CallFuncN>(&Receiver::withNode)),
        KTCallFuncND::create(receiver, static_cast<SEL_CallFuncND>(&Receiver::withData), &value),
        KTCallFuncO::create(receiver, static_cast<SEL_CallFuncO>(&Receiver::withObject), object), nullptr));
    EXPECT_EQ(runFrames(node, 0.25f), 3);
    EXPECT_EQ(log, (EventLog{"frame 1", "ping", "frame 2", "frame 3", "node 4", "data 4 42",
                             "object " + std::to_string(object->objectId)}));
}

TEST_F(CallFuncTest, NodeCallBackAfterAFadeSeesTheFadedNode)
{
    auto* node = runningNode<KTNodeRGBA>();
    node->setTag(1);
    // The fade reaches 40 in the same frame in which the call-back runs. Reading 40 there proves
    // that the sequence applies the fade's last value before it starts the next action.
    node->runAction(KTSequence::create(KTFadeTo::create(0.5f, 40),
                                       KTCallFuncN::create(receiver, static_cast<SEL_CallFuncN>(&Receiver::withFadedNode)),
                                       nullptr));
    EXPECT_EQ(runFrames(node, 0.25f), 3);
    EXPECT_EQ(log, (EventLog{"frame 1", "frame 2", "frame 3", "faded 40"}));
}

TEST_F(CallFuncTest, KeepsSelectorTargetAndObjectAliveForItsWholeLife)
{
    KTObject* object = new KTObject();
    // Both actions are made with new and not autoreleased, so the test decides when each one dies
    // and can read the counts on either side.
    auto* ran = new KTCallFuncO();
    ran->initWithTarget(receiver, static_cast<SEL_CallFuncO>(&Receiver::withObject), object);
    auto* idle = new KTCallFuncO();
    idle->initWithTarget(receiver, static_cast<SEL_CallFuncO>(&Receiver::withObject), object);
    // One reference from the test plus one from each action makes 3. The receiver has the same
    // count, with the fixture in the test's place.
    EXPECT_EQ(object->retainCount(), 3u);
    EXPECT_EQ(receiver->retainCount(), 3u);

    KTNode* node = runningNode();
    node->runAction(ran);
    runFrames(node, 0.1f);
    EXPECT_EQ(log.size(), 2u);
    // Having run does not make an action let go of its object: the count stays at 3 although the
    // call is already logged.
    EXPECT_EQ(object->retainCount(), 3u);

    ran->release();
    idle->release();
    // The action that ran and the one that never did must both give back their references, which
    // leaves the test's own.
    EXPECT_EQ(object->retainCount(), 1u);
    EXPECT_EQ(receiver->retainCount(), 1u);
    object->release();
}

TEST_F(CallFuncTest, GameObjectOutlivesTheRemovedNodeUntilTheSequenceIsGone)
{
    KTNode* parent = runningNode();
    // Everything autoreleased from here on, the node and the sequence included, belongs to this
    // inner pool and lives until the matching pop. The parent was made earlier and is not
    // affected.
    KTPoolManager::sharedPoolManager()->push();
    KTNode* node = KTNode::create();
    parent->addChild(node);
    node->runAction(KTSequence::create(
        KTDelayTime::create(1.0f), KTCallFunc::create(receiver, static_cast<SEL_CallFunc>(&Receiver::ping)), nullptr));
    // The fixture holds one reference and the call-back inside the sequence the other.
    EXPECT_EQ(receiver->retainCount(), 2u);
    // The node's clean-up drops the sequence from the action manager; the pool still holds it.
    node->removeFromParent();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(receiver->retainCount(), 2u);
    // Popping releases the sequence, which takes the call-back and its hold on the receiver with
    // it, so the count falls from 2 to 1.
    KTPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(receiver->retainCount(), 1u);
    // No frame was run, so the delay never elapsed and ping must not have been called, not even
    // during destruction.
    EXPECT_TRUE(log.empty());
}

TEST_F(CallFuncTest, CopiesCallTheSameMemberWithTheSameArguments)
{
    KTNode* node = runningNode();
    node->setTag(2);
    int value = 5;
    KTObject* object = (new KTObject())->autorelease();
    KTCallFunc* originals[] = {
        KTCallFunc::create(receiver, static_cast<SEL_CallFunc>(&Receiver::ping)),
        KTCallFuncN::create(receiver, static_cast<SEL_CallFuncN>(&Receiver::withNode)),
        KTCallFuncND::create(receiver, static_cast<SEL_CallFuncND>(&Receiver::withData), &value),
        KTCallFuncO::create(receiver, static_cast<SEL_CallFuncO>(&Receiver::withObject), object),
    };
    for (KTCallFunc* original : originals) {
        // The tag is set before copying so that the copy can be checked for it.
        original->setTag(3);
        auto* copy = static_cast<KTCallFunc*>(original->copy()->autorelease());
        // With a dereferenced polymorphic object typeid gives the dynamic type, so a copy() that
        // was inherited and built the base class would fail here.
        EXPECT_EQ(typeid(*copy), typeid(*original));
        EXPECT_EQ(copy->getTag(), 3);
        EXPECT_EQ(copy->getTargetCallback(), receiver);
        node->runAction(copy);
    }
    // Changed after the copies were made: the log must show "data 2 6", not 5, because a copy
    // carries the pointer and not the int behind it.
    value = 6;
    runFrames(node, 0.1f);
    EXPECT_EQ(log, (EventLog{"frame 1", "ping", "node 2", "data 2 6", "object " + std::to_string(object->objectId)}));
}

TEST_F(CallFuncTest, NodeAndObjectCallBacksShareOneClassIdentifier)
{
    // The text of typeid's name depends on the compiler, so the expected value is computed here
    // instead of written down.
    int64_t expected = getHashCodeByString(typeid(KTCallFunc).name());
    // Rules out that the comparisons below pass merely because both sides are zero.
    EXPECT_NE(expected, 0);
    EXPECT_EQ(KTCallFuncN::create(0)->getClassTypeInfo(), expected);
    EXPECT_EQ(KTCallFuncND::create(receiver, nullptr, nullptr)->getClassTypeInfo(), expected);
    EXPECT_EQ(KTCallFuncO::create(receiver, nullptr, nullptr)->getClassTypeInfo(), expected);
}

TEST_F(CallFuncTest, ScriptHandlersRunAndCopiesOwnHandlesOfTheirOwn)
{
    auto* engine = new CallFuncScriptEngine(&log);
    KTScriptEngineManager::sharedManager()->setScriptEngine(engine);
    // The manager holds its own reference, so the engine stays alive for the rest of the test.
    engine->release();

    KTPoolManager::sharedPoolManager()->push();
    KTNode* node = runningNode();
    node->setTag(9);
    KTCallFunc* plain = KTCallFunc::create(7);
    node->runAction(plain);
    node->runAction(KTCallFuncN::create(8));
    // Drops what the set-up may have logged, so that the comparison starts with the frame itself.
    log.clear();
    runFrames(node, 0.1f);
    EXPECT_EQ(log, (EventLog{"frame 1", "script 7", "script 8 node 9"}));

    log.clear();
    auto* copy = static_cast<KTCallFunc*>(plain->copy());
    // The copy asks the engine for a handle of its own: 7 + 100 = 107. Sharing 7 would make the
    // first of the two to die remove the handler that the other still needs.
    EXPECT_EQ(copy->getScriptHandler(), 107);
    copy->release();
    EXPECT_EQ(log, (EventLog{"removeScriptHandler(107)"}));

    // Destroying the originals removes each one's own handle.
    log.clear();
    KTPoolManager::sharedPoolManager()->pop();
    // The order in which the pool lets its objects go is not under test, so the entries are sorted
    // before comparing.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (EventLog{"removeScriptHandler(7)", "removeScriptHandler(8)"}));
}

TEST_F(CallFuncTest, ScriptHandlersDoNothingWhileNoEngineIsSet)
{
    ASSERT_EQ(KTScriptEngineManager::sharedManager()->getScriptEngine(), nullptr);
    KTNode* node = runningNode();
    KTCallFunc* plain = KTCallFunc::create(7);
    auto* copy = static_cast<KTCallFunc*>(plain->copy()->autorelease());
    // With no engine to hand out a new handle the copy ends up with 0, not with a second claim on
    // 7.
    EXPECT_EQ(copy->getScriptHandler(), 0);
    node->runAction(plain);
    node->runAction(KTCallFuncN::create(8));
    node->runAction(KTCallFunc::create(receiver, static_cast<SEL_CallFunc>(&Receiver::ping)));
    // The handlers without an engine still finish as actions. They neither hold up the node nor
    // keep the ordinary call-back from running in the same frame.
    EXPECT_EQ(runFrames(node, 0.1f), 1);
    EXPECT_EQ(log, (EventLog{"frame 1", "ping"}));
}

} // namespace
} // namespace test
} // namespace kite
