/*
 * Runs lambda actions on a node and watches in the log when their functions are called.
 * runAction() starts an action and frame() moves the engine on by one step, so an entry that is
 * there before the first frame belongs to the start and a later one to a step.
 */
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTNode.h"
#include "game/core/LambdaAction.h"
#include "game/core/LambdaDelayedAction.h"
#include "game/core/tests/CoreTestSupport.h"

namespace ashvale {
namespace test {
namespace {

using ostrevia::LambdaAction;
using ostrevia::LambdaDelayedAction;

class LambdaActionTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        node = kite::KTNode::create();
        node->retain();
        node->onEnter();
    }
    void TearDown() override
    {
        node->onExit();
        node->cleanup();
        node->release();
        CoreTest::TearDown();
    }

    // The text is captured by value because the function runs after noting() has returned. The
    // function also holds the fixture's address, so it must not run beyond the test; TearDown()
    // cleans up the node before the base is taken down.
    std::function<void()> noting(const std::string& what)
    {
        return [this, what] { log.push_back(what); };
    }

    kite::KTNode* node = nullptr;
};

TEST_F(LambdaActionTest, AnInstantLambdaRunsAsItStarts)
{
    node->runAction(LambdaAction::create(noting("ran")));
    EXPECT_EQ(joined(log), "ran");
    frame();
    frame();
    EXPECT_EQ(joined(log), "ran");
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(LambdaActionTest, ADelayedLambdaRunsOnTheNextStep)
{
    node->runAction(LambdaDelayedAction::create(noting("ran")));
    EXPECT_EQ(joined(log), "");
    frame();
    EXPECT_EQ(joined(log), "ran");
    frame();
    EXPECT_EQ(joined(log), "ran");
}

TEST_F(LambdaActionTest, BothRunWhenASequenceReachesThem)
{
    node->runAction(kite::KTSequence::create(kite::KTDelayTime::create(0.5f), LambdaAction::create(noting("instant")),
                                             LambdaDelayedAction::create(noting("delayed")), nullptr));
    // After 15 frames the half second is not over yet, after 45 it is, and the delayed action then
    // follows the instant one.
    for (int i = 0; i < 15; ++i) {
        frame();
    }
    EXPECT_EQ(joined(log), "");
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    EXPECT_EQ(joined(log), "instant delayed");
}

TEST_F(LambdaActionTest, AnEmptyFunctionDoesNothing)
{
    LambdaAction* instant = LambdaAction::create(nullptr);
    LambdaDelayedAction* delayed = LambdaDelayedAction::create(std::function<void()>());
    node->runAction(instant);
    node->runAction(delayed);
    frame();
    // Calling an empty std::function throws, so execute() has to check for one even when it is
    // called directly.
    instant->execute();
    delayed->execute();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

// copy() keeps neither the class nor the lambda, so running the copies leaves the log empty.
TEST_F(LambdaActionTest, ACopyIsAPlainInstantActionWithoutTheFunction)
{
    kite::KTObject* instantCopy = LambdaAction::create(noting("instant"))->copy()->autorelease();
    kite::KTObject* delayedCopy = LambdaDelayedAction::create(noting("delayed"))->copy()->autorelease();
    EXPECT_EQ(dynamic_cast<LambdaAction*>(instantCopy), nullptr);
    EXPECT_EQ(dynamic_cast<LambdaDelayedAction*>(delayedCopy), nullptr);
    ASSERT_NE(dynamic_cast<kite::KTActionInstant*>(instantCopy), nullptr);

    node->runAction(static_cast<kite::KTActionInstant*>(instantCopy));
    node->runAction(static_cast<kite::KTActionInstant*>(delayedCopy));
    frame();
    EXPECT_EQ(joined(log), "");
}

} // namespace
} // namespace test
} // namespace ashvale
