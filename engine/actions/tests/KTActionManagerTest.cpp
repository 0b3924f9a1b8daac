/*
 * Checks the order in which the action manager steps, stops and releases actions, above all when
 * an action changes the manager's lists in the middle of a frame. A test typically puts recording
 * actions on nodes with run(), clears the shared log to drop the start entries, advances a frame
 * with step() and compares the log with an exact sequence. Because run() leaves the manager as the
 * only owner, a destroyed entry marks the moment the manager lets go. Action counts and the node's
 * reference count then show whether the manager still holds on to the node.
 */
#include "engine/actions/KTActionManager.h"

#include <cfloat>
#include <functional>

#include <gtest/gtest.h>

#include "engine/actions/KTAction.h"
#include "engine/actions/KTActionInterval.h"
#include "engine/base/KTSet.h"
#include "engine/base/tests/DirectorFixture.h"

namespace kite {
namespace test {
namespace {

// Notes its steps, starts, stops and destruction; runs a hook of the test's choosing after
// each step and is done after a given number of steps.
class RecordingAction : public KTAction {
public:
    // The default of 1000 steps keeps an action from finishing within a test; only a small count
    // makes it end by itself.
    RecordingAction(std::string actionName, EventLog* eventLog, int stepsUntilDone = 1000)
        : name(std::move(actionName)), log(eventLog), remaining(stepsUntilDone)
    {
    }
    ~RecordingAction() override { log->push_back(name + ".destroyed"); }

    void startWithTarget(KTNode* node) override
    {
        log->push_back(name + ".start");
        KTAction::startWithTarget(node);
    }
    void step(float) override
    {
        log->push_back(name + ".step");
        // Counted down before the hook runs, so a hook sees 999 during the first step of a default
        // action.
        --remaining;
        if (onStep) {
            onStep(this);
        }
    }
    void stop() override
    {
        log->push_back(name + ".stop");
        KTAction::stop();
        // Runs after the base class has stopped the action, so the hook meets it in its stopped
        // state.
        if (onStop) {
            onStop(this);
        }
    }
    bool isDone() override { return remaining <= 0; }

    std::string name;
    // Borrowed, not owned: the log must outlive the action, because the destructor still writes to
    // it.
    EventLog* log;
    int remaining;
    std::function<void(RecordingAction*)> onStep;
    std::function<void(RecordingAction*)> onStop;
};

class ActionManagerTest : public DirectorFixture {
protected:
    // A running node with no other owner than the pool.
    KTNode* runningNode()
    {
        KTNode* node = KTNode::create();
        // Entering by hand makes the node running without a scene. Without this its actions would
        // be added paused and step() would not reach them.
        node->onEnter();
        return node;
    }

    // Runs a new action on the node; the manager holds its only reference.
    RecordingAction* run(KTNode* node, const std::string& name, int stepsUntilDone = 1000)
    {
        auto* action = new RecordingAction(name, &log, stepsUntilDone);
        node->runAction(action);
        // Gives up the reference from new, leaving the manager's. The returned pointer is
        // therefore borrowed and dangles once the manager removes the action.
        action->release();
        return action;
    }
};

// The manager has to keep an action alive until its step returns, even if that step removed it: A
// still reads its own name afterwards and is destroyed only then. Removing A also shifts B forward
// in the list, and the walk must allow for that or B would miss its turn.
TEST_F(ActionManagerTest, ActionThatRemovesItselfFinishesItsStepAndTheNextStillRuns)
{
    KTNode* node = runningNode();
    RecordingAction* a = run(node, "A");
    run(node, "B");
    a->onStep = [this](RecordingAction* self) {
        actionManager->removeAction(self);
        self->log->push_back(self->name + ".alive");
    };
    log.clear();
    step(0.1f);
    EXPECT_EQ(log, (EventLog{"A.step", "A.alive", "A.destroyed", "B.step"}));
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

// B is not being stepped, so it is released at once, while A is kept until its step returns. A
// node count of 1 at the end is the pool's reference alone, so the manager's hold on the node
// ended with its last action.
TEST_F(ActionManagerTest, ActionThatRemovesAllOfItsTargetsActionsIsReleasedOnce)
{
    KTNode* node = runningNode();
    RecordingAction* a = run(node, "A");
    run(node, "B");
    a->onStep = [this](RecordingAction* self) {
        actionManager->removeAllActionsFromTarget(self->getTarget());
        self->log->push_back(self->name + ".alive");
    };
    log.clear();
    step(0.1f);
    EXPECT_EQ(log, (EventLog{"A.step", "B.destroyed", "A.alive", "A.destroyed"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(node->retainCount(), 1u);
}

// C joins the end of the list being walked and D opens an entry for another node behind the
// current one. The walk must read its bounds afresh to reach both in the same frame.
TEST_F(ActionManagerTest, ActionsStartedDuringTheWalkRunInTheSameFrame)
{
    KTNode* node = runningNode();
    KTNode* other = runningNode();
    RecordingAction* a = run(node, "A");
    run(node, "B");
    a->onStep = [&](RecordingAction* self) {
        // True only in A's first step (1000 - 1), so C and D are started once.
        if (self->remaining == 999) {
            run(node, "C");
            run(other, "D");
        }
    };
    log.clear();
    step(0.1f);
    EXPECT_EQ(log, (EventLog{"A.step", "C.start", "D.start", "B.step", "C.step", "D.step"}));
}

// The node's entry becomes empty while the walk is inside it. It must not be freed at that point,
// since E is added to it before A's step returns. E starts in this frame but gets its first step
// in the next.
TEST_F(ActionManagerTest, EmptiedEntrySurvivesItsTurnAndKeepsActionsAddedMeanwhile)
{
    KTNode* node = runningNode();
    RecordingAction* a = run(node, "A");
    a->onStep = [&](RecordingAction* self) {
        actionManager->removeAllActionsFromTarget(node);
        run(node, "E");
        self->log->push_back("A.alive");
    };
    log.clear();
    step(0.1f);
    EXPECT_EQ(log, (EventLog{"A.step", "E.start", "A.alive", "A.destroyed"}));
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    log.clear();
    step(0.1f);
    EXPECT_EQ(log, (EventLog{"E.step"}));
}

// Whether an action is done is asked right after its step, not at the start of the next frame. B
// needs one step and leaves in frame one; A needs two, and with it goes the manager's reference to
// the node.
TEST_F(ActionManagerTest, DoneActionIsStoppedAndRemovedInTheFrameItFinishes)
{
    KTNode* node = runningNode();
    run(node, "A", 2);
    run(node, "B", 1);
    log.clear();
    step(0.1f);
    EXPECT_EQ(log, (EventLog{"A.step", "B.step", "B.stop", "B.destroyed"}));
    log.clear();
    step(0.1f);
    EXPECT_EQ(log, (EventLog{"A.step", "A.stop", "A.destroyed"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(node->retainCount(), 1u);
}

TEST_F(ActionManagerTest, ActionThatRemovesItselfWhileStoppingIsReleasedOnce)
{
    KTNode* node = runningNode();
    RecordingAction* a = run(node, "A", 1);
    run(node, "B");
    // The manager is already finishing A when this hook asks for the same removal. Only one of the
    // two may release it, and B must still get its step.
    a->onStop = [this](RecordingAction* self) { actionManager->removeAction(self); };
    log.clear();
    step(0.1f);
    EXPECT_EQ(log, (EventLog{"A.step", "A.stop", "A.destroyed", "B.step"}));
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

TEST_F(ActionManagerTest, NewEntryTakesThePausedFlagAndAnExistingOneKeepsItsOwn)
{
    KTNode* node = KTNode::create();
    // The node has not entered yet, so its new entry starts paused; onEnter() below resumes it.
    run(node, "A");
    log.clear();
    step(0.1f);
    EXPECT_TRUE(log.empty());
    node->onEnter();
    step(0.1f);
    EXPECT_EQ(log, (EventLog{"A.step"}));

    actionManager->pauseTarget(node);
    // The node itself is running here, but its entry exists and is paused, so B waits along with A
    // instead of resuming the entry.
    run(node, "B");
    log.clear();
    step(0.1f);
    EXPECT_TRUE(log.empty());
    actionManager->resumeTarget(node);
    step(0.1f);
    EXPECT_EQ(log, (EventLog{"A.step", "B.step"}));
    // Pausing a target without actions creates nothing.
    KTNode* idle = KTNode::create();
    actionManager->pauseTarget(idle);
    EXPECT_EQ(idle->retainCount(), 1u);
}

// Both actions carry tag 7. The search goes in the order of adding, so one removal by tag takes
// the first and leaves the second to be found next.
TEST_F(ActionManagerTest, TagsFindAndRemoveTheFirstActionAddedOnly)
{
    KTNode* node = runningNode();
    KTNode* other = runningNode();
    RecordingAction* first = run(node, "first");
    RecordingAction* second = run(node, "second");
    first->setTag(7);
    second->setTag(7);
    EXPECT_EQ(node->getActionByTag(7), first);
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    // The other node has no actions, so this must neither fail nor touch the tagged actions of the
    // first node.
    actionManager->removeActionByTag(7, other);
    EXPECT_EQ(node->numberOfRunningActions(), 2u);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), second);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    node->stopAction(second);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(actionManager->numberOfRunningActionsInTarget(nullptr), 0u);
}

// The returned set leaves out targets that were paused before. Resuming just that set keeps P
// paused, where resuming every target would wake it.
TEST_F(ActionManagerTest, PauseAllReturnsOnlyTheTargetsItPausedAndResumingRestoresThem)
{
    KTNode* running = runningNode();
    KTNode* alreadyPaused = runningNode();
    run(running, "R");
    run(alreadyPaused, "P");
    alreadyPaused->pauseSchedulerAndActions();

    KTSet* paused = actionManager->pauseAllRunningActions();
    EXPECT_EQ(paused->count(), 1u);
    EXPECT_TRUE(paused->containsObject(running));
    log.clear();
    step(0.1f);
    EXPECT_TRUE(log.empty());

    actionManager->resumeTargets(paused);
    step(0.1f);
    EXPECT_EQ(log, (EventLog{"R.step"}));
}

// Removal releases actions without calling stop(), so clean-up that lives in stop() does not run
// when an action is taken off early. The list is emptied from the back, hence B before A.
TEST_F(ActionManagerTest, RemovedActionsAreNotStopped)
{
    KTNode* node = runningNode();
    run(node, "A");
    run(node, "B");
    log.clear();
    node->stopAllActions();
    EXPECT_EQ(log, (EventLog{"B.destroyed", "A.destroyed"}));
    EXPECT_EQ(node->retainCount(), 1u);
}

TEST_F(ActionManagerTest, PlainActionIsDoneAfterItsFirstStep)
{
    KTNode* node = runningNode();
    KTAction* action = KTAction::create();
    action->setTag(3);
    node->runAction(action);
    EXPECT_EQ(action->getTarget(), node);
    EXPECT_EQ(action->getOriginalTarget(), node);
    EXPECT_STREQ(action->description(), "<KTAction | Tag = 3>");
    // A copy carries the tag but no target, and the caller owns it, which is why it is released by
    // hand.
    KTAction* copy = static_cast<KTAction*>(action->copy());
    EXPECT_EQ(copy->getTag(), 3);
    EXPECT_EQ(copy->getTarget(), nullptr);
    copy->release();
    step(0.1f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    // Still readable after the manager let go, because create() left a reference with the pool.
    // Finishing clears the target but keeps the original one.
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getOriginalTarget(), node);
}

// A zero duration is stored as FLT_EPSILON. The first frame counts as time 0 whatever its length,
// so even 0.5 s does not finish the action; the second frame does.
TEST_F(ActionManagerTest, IntervalActionOfZeroDurationTakesTwoFrames)
{
    KTNode* node = runningNode();
    KTActionInterval* action = KTActionInterval::create(0.0f);
    EXPECT_FLOAT_EQ(action->getDuration(), FLT_EPSILON);
    node->runAction(action);
    step(0.5f);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    step(0.5f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

} // namespace
} // namespace test
} // namespace kite
