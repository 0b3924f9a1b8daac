/*
 * Runs the scheduler step by step and compares the calls it makes with an expected log. Targets
 * register an update with a priority, timers for a selector, or both; script functions are
 * scheduled by handler number. Within a step updates come first, then the timers of one target
 * after another, then scripts. A timer's first run only starts its clock, so even an interval of 0
 * fires from the second step on. Many tests also read the retain count, because the scheduler
 * holds a reference to a target while anything is scheduled for it.
 */
#include "engine/base/KTScheduler.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTSet.h"
#include "engine/base/tests/DirectorFixture.h"

namespace kite {
namespace test {
namespace {

using SchedulerTest = DirectorFixture;

// A timer is found again by its target and selector, so scheduling and unscheduling have to use
// the same constant. The cast brings the method to the scheduler's general selector type.
const SEL_SCHEDULE kTick = static_cast<SEL_SCHEDULE>(&RecordingTarget::tick);
const SEL_SCHEDULE kTock = static_cast<SEL_SCHEDULE>(&RecordingTarget::tock);

// Targets owned by the test; the scheduler's references come on top.
struct Targets {
    explicit Targets(EventLog* log) : log(log) {}
    // Gives back the reference from new. A retain count of 1 in the tests therefore means that the
    // scheduler has let go of the target.
    ~Targets()
    {
        for (RecordingTarget* target : all) {
            target->release();
        }
    }
    RecordingTarget* make(const std::string& name)
    {
        all.push_back(new RecordingTarget(name, log));
        return all.back();
    }
    EventLog* log;
    std::vector<RecordingTarget*> all;
};

TEST_F(SchedulerTest, UpdatesRunByPriorityAndTiesInSchedulingOrder)
{
    Targets targets(&log);
    const struct {
        const char* name;
        int priority;
    } schedule[] = {{"a0", 0}, {"bNeg5", -5}, {"cPos5", 5}, {"d0", 0}, {"eNeg5", -5}, {"fNeg10", -10},
                    {"gPos1", 1}, {"hPos5", 5}};
    // The names carry their priorities and come in mixed order. Lower numbers run first, and equal
    // ones keep this order, as bNeg5 before eNeg5.
    for (const auto& entry : schedule) {
        scheduler->scheduleUpdateForTarget(targets.make(entry.name), entry.priority, false);
    }
    step(0.5f);
    EXPECT_EQ(log, (EventLog{"fNeg10.update(0.5)", "bNeg5.update(0.5)", "eNeg5.update(0.5)", "a0.update(0.5)",
                             "d0.update(0.5)", "gPos1.update(0.5)", "cPos5.update(0.5)", "hPos5.update(0.5)"}));
}

TEST_F(SchedulerTest, SchedulingAnUpdateAgainKeepsPriorityAndTakesThePausedFlag)
{
    Targets targets(&log);
    RecordingTarget* late = targets.make("late");
    scheduler->scheduleUpdateForTarget(late, 10, false);
    scheduler->scheduleUpdateForTarget(targets.make("early"), 0, false);
    // The new priority is ignored and only the paused flag is taken. Had -10 been applied, late
    // would run before early in the last check.
    scheduler->scheduleUpdateForTarget(late, -10, true);
    EXPECT_TRUE(scheduler->isTargetPaused(late));
    step(1.0f);
    EXPECT_EQ(log, (EventLog{"early.update(1)"}));

    log.clear();
    scheduler->scheduleUpdateForTarget(late, -10, false);
    step(1.0f);
    EXPECT_EQ(log, (EventLog{"early.update(1)", "late.update(1)"}));
}

TEST_F(SchedulerTest, UpdatesThenTimersTargetByTargetThenScripts)
{
    installScriptEngine();
    Targets targets(&log);
    RecordingTarget* x = targets.make("x");
    RecordingTarget* y = targets.make("y");
    scheduler->scheduleScriptFunc(7, 0.0f, false);
    scheduler->scheduleSelector(kTick, x, 0.0f, false);
    scheduler->scheduleSelector(kTick, y, 0.0f, false);
    scheduler->scheduleSelector(kTock, x, 0.0f, false);
    scheduler->scheduleUpdateForTarget(y, 0, false);
    step(0.25f);
    step(0.25f);
    // The first step gives only y's update, since the timers and the script are starting their
    // clocks. In the second, both of x's timers run before y's, although kTock was scheduled last.
    EXPECT_EQ(log, (EventLog{"y.update(0.25)", "y.update(0.25)", "x.tick(0.25)", "x.tock(0.25)", "y.tick(0.25)",
                             "script7(0.25)"}));
}

TEST_F(SchedulerTest, TimeScaleMultipliesEveryStep)
{
    Targets targets(&log);
    RecordingTarget* target = targets.make("t");
    scheduler->setTimeScale(0.5f);
    scheduler->scheduleUpdateForTarget(target, 0, false);
    scheduler->scheduleSelector(kTick, target, 0.0f, false);
    // Each step passes 1.0 * 0.5 = 0.5 to updates and timers alike.
    step(1.0f, 2);
    EXPECT_EQ(log, (EventLog{"t.update(0.5)", "t.update(0.5)", "t.tick(0.5)"}));
}

// The repeat count is the number of calls after the first one, so 0 fires once and 2 fires three
// times. A delay above 0 takes the place of the interval for the first call.
struct TimerCase {
    const char* name;
    float interval;
    unsigned int repeat;
    float delay;
    float dt;
    int steps;
    // Each call as "step:elapsed", steps counted from 1.
    std::vector<std::string> calls;
};

// googletest finds this overload by argument type and prints the case name instead of raw bytes
// when a case fails.
void PrintTo(const TimerCase& c, std::ostream* os)
{
    *os << c.name;
}

class TimerFiring : public DirectorFixture, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerFiring, FiresAtTheExpectedStepsWithTheElapsedTime)
{
    const TimerCase& c = GetParam();
    Targets targets(&log);
    RecordingTarget* target = targets.make("t");
    scheduler->scheduleSelector(kTick, target, c.interval, c.repeat, c.delay, false);
    std::vector<std::string> calls;
    for (int i = 1; i <= c.steps; ++i) {
        // Emptied before each step, so that whatever is in the log afterwards belongs to step i.
        log.clear();
        step(c.dt);
        for (const std::string& entry : log) {
            // Takes the text between the brackets: "t.tick(0.25)" has 12 characters with the
            // bracket at 6, so 12 - 6 - 2 = 4 characters from position 7 give "0.25".
            calls.push_back(std::to_string(i) + ":" + entry.substr(entry.find('(') + 1, entry.size() - entry.find('(') - 2));
        }
    }
    EXPECT_EQ(calls, c.calls);
    // A finished timer lets go of its target.
    if (c.repeat != kKTRepeatForever) {
        EXPECT_EQ(target->retainCount(), 1u);
    }
}

// Without a delay the clock restarts at 0 after a call: with 0.4 steps and interval 0.5 it reads
// 0, 0.4, 0.8 and fires at step 3, then again at step 5. After a delay the excess is kept once:
// 1.2 passes the delay of 1.0 at step 4 and leaves 0.2, so step 5 reaches 0.6 and fires. In the
// last case 0.4 - 0.3 leaves 0.1, step 4 fires at 0.3, and from there the clock restarts at 0, so
// step 5 shows 0.2.
INSTANTIATE_TEST_SUITE_P(
    Timers, TimerFiring,
    ::testing::Values(
        TimerCase{"EveryStepFromTheSecond", 0.0f, kKTRepeatForever, 0.0f, 0.25f, 4, {"2:0.25", "3:0.25", "4:0.25"}},
        TimerCase{"IntervalDropsTheOvershoot", 0.5f, kKTRepeatForever, 0.0f, 0.4f, 6, {"3:0.8", "5:0.8"}},
        TimerCase{"RepeatTwoFiresThreeTimes", 0.0f, 2, 0.0f, 0.1f, 6, {"2:0.1", "3:0.1", "4:0.1"}},
        TimerCase{"DelayKeepsTheOvershoot", 0.5f, 1, 1.0f, 0.4f, 8, {"4:1.2", "5:0.6"}},
        TimerCase{"OnceAfterDelay", 0.0f, 0, 0.3f, 0.2f, 5, {"3:0.4"}},
        TimerCase{"ForeverAfterDelay", 0.2f, kKTRepeatForever, 0.3f, 0.2f, 5, {"3:0.4", "4:0.3", "5:0.2"}}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return info.param.name; });

// Runs a callback of the test's choosing from its timer.
class ScriptedTarget : public RecordingTarget {
public:
    ScriptedTarget(std::string name, EventLog* log, std::function<void(ScriptedTarget*)> onTick)
        : RecordingTarget(std::move(name), log), action(std::move(onTick))
    {
    }
    void tickAndAct(float dt)
    {
        // Logged under the same name as the plain tick, so the log can't tell the two selectors
        // apart; only order and count do.
        record("tick", dt);
        if (action) {
            action(this);
        }
    }
    void update(float dt) override
    {
        // The action is shared with the timer callback. A target that has both an update and a
        // timer runs it from whichever comes first.
        record("update", dt);
        if (action) {
            action(this);
        }
    }
    std::function<void(ScriptedTarget*)> action;
};

const SEL_SCHEDULE kTickAndAct = static_cast<SEL_SCHEDULE>(&ScriptedTarget::tickAndAct);

TEST_F(SchedulerTest, TimerThatUnschedulesItselfFinishesItsStepAndIsGone)
{
    auto* target = new ScriptedTarget("t", &log, [this](ScriptedTarget* self) {
        // The timer is removed while its own callback is running. The line logged after it shows
        // that the callback still runs to its end with the target alive.
        scheduler->unscheduleSelector(kTickAndAct, self);
        self->record("after", 0.0f);
    });
    scheduler->scheduleSelector(kTickAndAct, target, 0.0f, false);
    step(0.1f, 4);
    EXPECT_EQ(log, (EventLog{"t.tick(0.1)", "t.after(0)"}));
    EXPECT_EQ(target->retainCount(), 1u);
    target->release();
}

TEST_F(SchedulerTest, UnscheduleAndScheduleAgainInsideTheCallbackReplacesTheTimer)
{
    auto* target = new ScriptedTarget("t", &log, [this](ScriptedTarget* self) {
        scheduler->unscheduleSelector(kTickAndAct, self);
        scheduler->scheduleSelector(kTickAndAct, self, 0.5f, false);
    });
    scheduler->scheduleSelector(kTickAndAct, target, 0.0f, false);
    step(0.25f, 5);
    // Fired at step 2; the new timer is run in that same step, which only starts its clock,
    // and fires once 0.5 s have passed.
    EXPECT_EQ(log, (EventLog{"t.tick(0.25)", "t.tick(0.5)"}));
    // The second call, at step 4, scheduled yet another timer. It still holds the target, so the
    // count reaches 1 only after this.
    scheduler->unscheduleAllForTarget(target);
    EXPECT_EQ(target->retainCount(), 1u);
    target->release();
}

TEST_F(SchedulerTest, TimerAddedDuringAStepDoesNotFireInThatStep)
{
    Targets targets(&log);
    RecordingTarget* other = targets.make("other");
    bool added = false;
    auto* target = new ScriptedTarget("t", &log, [&](ScriptedTarget* self) {
        // Adds the timers once only. Both start their clocks within step 2, where they were added,
        // one on the running target and one on a new target behind it, and fire for the first time
        // in step 3.
        if (!added) {
            added = true;
            scheduler->scheduleSelector(kTock, self, 0.0f, false);
            scheduler->scheduleSelector(kTick, other, 0.0f, false);
        }
    });
    scheduler->scheduleSelector(kTickAndAct, target, 0.0f, false);
    step(0.1f, 3);
    EXPECT_EQ(log, (EventLog{"t.tick(0.1)", "t.tick(0.1)", "t.tock(0.1)", "other.tick(0.1)"}));
    scheduler->unscheduleAllForTarget(target);
    target->release();
}

TEST_F(SchedulerTest, RemovingAnEarlierTimerOfTheRunningTargetKeepsTheWalkInStep)
{
    Targets targets(&log);
    auto* target = new ScriptedTarget("t", &log, [this](ScriptedTarget* self) {
        // At step 2 the first timer has already fired when the second removes it, and the third
        // moves down one place. The walk has to follow that shift, or it would skip kTock in this
        // step. From step 3 on only the last two are left.
        scheduler->unscheduleSelector(kTick, self);
    });
    scheduler->scheduleSelector(kTick, target, 0.0f, false);
    scheduler->scheduleSelector(kTickAndAct, target, 0.0f, false);
    scheduler->scheduleSelector(kTock, target, 0.0f, false);
    step(0.1f, 3);
    EXPECT_EQ(log, (EventLog{"t.tick(0.1)", "t.tick(0.1)", "t.tock(0.1)", "t.tick(0.1)", "t.tock(0.1)"}));
    scheduler->unscheduleAllForTarget(target);
    target->release();
}

TEST_F(SchedulerTest, UnscheduleAllForTheRunningTargetRemovesItAfterItsStep)
{
    Targets targets(&log);
    RecordingTarget* after = targets.make("after");
    auto* target = new ScriptedTarget("t", &log, [this](ScriptedTarget* self) {
        scheduler->unscheduleAllForTarget(self);
    });
    scheduler->scheduleUpdateForTarget(target, 0, false);
    scheduler->scheduleSelector(kTickAndAct, target, 0.0f, false);
    scheduler->scheduleSelector(kTock, target, 0.0f, false);
    scheduler->scheduleSelector(kTick, after, 0.0f, false);
    // The update runs before any timer, so the target's two timers are gone before their clocks
    // start. The timer of the other target starts here and fires in the next step.
    step(0.1f);
    // The update callback already unscheduled everything in the first step.
    EXPECT_EQ(log, (EventLog{"t.update(0.1)"}));
    EXPECT_EQ(target->retainCount(), 1u);
    step(0.1f);
    EXPECT_EQ(log, (EventLog{"t.update(0.1)", "after.tick(0.1)"}));
    target->release();
}

TEST_F(SchedulerTest, UnscheduleAllFromInsideATimerStopsTheRestOfItsTimers)
{
    Targets targets(&log);
    auto* target = new ScriptedTarget("t", &log, [this](ScriptedTarget* self) {
        scheduler->unscheduleAllForTarget(self);
    });
    RecordingTarget* after = targets.make("after");
    scheduler->scheduleSelector(kTickAndAct, target, 0.0f, false);
    scheduler->scheduleSelector(kTock, target, 0.0f, false);
    scheduler->scheduleSelector(kTick, after, 0.0f, false);
    // In step 2 the first timer clears its target while that target is being walked. kTock was due
    // in the same step but must not fire, and the walk has to go on to the next target, which
    // fires in steps 2 and 3.
    step(0.1f, 3);
    EXPECT_EQ(log, (EventLog{"t.tick(0.1)", "after.tick(0.1)", "after.tick(0.1)"}));
    EXPECT_EQ(target->retainCount(), 1u);
    target->release();
}

TEST_F(SchedulerTest, UnschedulingAnUpdateDuringTheStepSkipsItAndRemovesItAfterwards)
{
    Targets targets(&log);
    RecordingTarget* victim = targets.make("victim");
    auto* killer = new ScriptedTarget("killer", &log, [&](ScriptedTarget*) {
        scheduler->unscheduleUpdateForTarget(victim);
        // One reference is the test's and one the scheduler's. During a step the entry is only
        // taken out of action; it is dropped, with its reference, once the step is over.
        EXPECT_EQ(victim->retainCount(), 2u);
    });
    // Priority -1 puts the killer ahead, so the victim is unscheduled before its own turn in the
    // same step.
    scheduler->scheduleUpdateForTarget(killer, -1, false);
    scheduler->scheduleUpdateForTarget(victim, 0, false);
    step(0.1f);
    EXPECT_EQ(log, (EventLog{"killer.update(0.1)"}));
    EXPECT_EQ(victim->retainCount(), 1u);
    scheduler->unscheduleAllForTarget(killer);
    killer->release();
}

TEST_F(SchedulerTest, SchedulingASelectorAgainOnlyChangesItsInterval)
{
    Targets targets(&log);
    RecordingTarget* target = targets.make("t");
    scheduler->scheduleSelector(kTick, target, 0.0f, 0, 0.0f, false);
    step(0.1f);
    // Only the interval of 0.25 is taken over; repeat 5 and delay 3.0 are ignored. The clock
    // started in the step before and now reads 0.1, 0.2, 0.3, so the single call comes in the last
    // step with 0.3.
    scheduler->scheduleSelector(kTick, target, 0.25f, 5, 3.0f, false);
    step(0.1f, 3);
    // Still one call in total (repeat 0), after 0.3 s of the new interval, no delay.
    EXPECT_EQ(log, (EventLog{"t.tick(0.3)"}));
    EXPECT_EQ(target->retainCount(), 1u);
}

TEST_F(SchedulerTest, PauseAndResumeTargets)
{
    Targets targets(&log);
    RecordingTarget* target = targets.make("t");
    scheduler->scheduleSelector(kTick, target, 0.0f, false);
    scheduler->scheduleUpdateForTarget(target, 0, false);
    EXPECT_FALSE(scheduler->isTargetPaused(target));
    scheduler->pauseTarget(target);
    EXPECT_TRUE(scheduler->isTargetPaused(target));
    // Nothing advances while paused, not even the start of the timer's clock. That is why the two
    // steps after resuming give two updates but just one tick.
    step(0.1f, 2);
    EXPECT_TRUE(log.empty());
    scheduler->resumeTarget(target);
    step(0.1f, 2);
    EXPECT_EQ(log, (EventLog{"t.update(0.1)", "t.update(0.1)", "t.tick(0.1)"}));
    // A target that the scheduler doesn't know counts as not paused.
    EXPECT_FALSE(scheduler->isTargetPaused(targets.make("unknown")));
}

TEST_F(SchedulerTest, PauseAllWithMinPriorityOneSparesLowPriorityUpdates)
{
    Targets targets(&log);
    RecordingTarget* timerOnly = targets.make("timer");
    RecordingTarget* negative = targets.make("neg");
    RecordingTarget* zero = targets.make("zero");
    RecordingTarget* positive = targets.make("pos");
    scheduler->scheduleSelector(kTick, timerOnly, 0.0f, false);
    scheduler->scheduleUpdateForTarget(negative, -3, false);
    scheduler->scheduleUpdateForTarget(zero, 0, false);
    scheduler->scheduleUpdateForTarget(positive, 3, false);

    // A target with timers is paused whatever the limit. Updates are paused from priority 1 up, so
    // -3 and 0 keep running. The returned set holds exactly the targets that were paused and can
    // be handed back to resume them.
    KTSet* paused = scheduler->pauseAllTargetsWithMinPriority(1);
    EXPECT_EQ(paused->count(), 2u);
    EXPECT_TRUE(paused->containsObject(timerOnly));
    EXPECT_TRUE(paused->containsObject(positive));
    EXPECT_TRUE(scheduler->isTargetPaused(timerOnly));
    EXPECT_FALSE(scheduler->isTargetPaused(negative));
    EXPECT_FALSE(scheduler->isTargetPaused(zero));
    EXPECT_FALSE(scheduler->isTargetPaused(actionManager));

    scheduler->resumeTargets(paused);
    EXPECT_FALSE(scheduler->isTargetPaused(timerOnly));
    EXPECT_FALSE(scheduler->isTargetPaused(positive));

    KTSet* all = scheduler->pauseAllTargets();
    // The four targets of this test and the fixture's action manager, which the limit of 1 had
    // spared.
    EXPECT_EQ(all->count(), 5u);
    EXPECT_TRUE(scheduler->isTargetPaused(actionManager));
    scheduler->resumeTargets(all);
}

TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityKeepsLowerUpdates)
{
    Targets targets(&log);
    RecordingTarget* negative = targets.make("neg");
    RecordingTarget* positive = targets.make("pos");
    RecordingTarget* timerAndNegative = targets.make("both");
    scheduler->scheduleUpdateForTarget(negative, -3, false);
    scheduler->scheduleUpdateForTarget(positive, 3, false);
    scheduler->scheduleUpdateForTarget(timerAndNegative, -3, false);
    scheduler->scheduleSelector(kTick, timerAndNegative, 0.0f, false);
    // The update at 3 goes because it is not below 0. The third target has an update at -3 as
    // well, but its timer makes the scheduler drop it completely.
    scheduler->unscheduleAllWithMinPriority(0);
    step(0.1f, 2);
    // Timer targets lose their updates too, whatever the priority.
    EXPECT_EQ(log, (EventLog{"neg.update(0.1)", "neg.update(0.1)"}));
    EXPECT_EQ(positive->retainCount(), 1u);
    EXPECT_EQ(timerAndNegative->retainCount(), 1u);
}

TEST_F(SchedulerTest, ScriptFunctionsFireUntilTheirEntryIsUnscheduled)
{
    installScriptEngine();
    const int first = scheduler->scheduleScriptFunc(3, 0.0f, false);
    const int second = scheduler->scheduleScriptFunc(4, 0.2f, false);
    // Scheduled paused and never resumed, so handler 5 must not appear in the log.
    scheduler->scheduleScriptFunc(5, 0.0f, true);
    EXPECT_NE(first, second);
    step(0.1f, 3);
    // Step 2 calls script3 alone. In step 3 both are due and script4 comes first, because script
    // entries are run from the newest to the oldest.
    EXPECT_EQ(log, (EventLog{"script3(0.1)", "script4(0.2)", "script3(0.1)"}));

    log.clear();
    // Takes the entry id returned when scheduling, not the handler number 3.
    scheduler->unscheduleScriptEntry(first);
    step(0.1f, 2);
    EXPECT_EQ(log, (EventLog{"script4(0.2)"}));
}

TEST_F(SchedulerTest, SchedulerScriptEntryOwnsAScriptTimer)
{
    KTSchedulerScriptHandlerEntry* a = KTSchedulerScriptHandlerEntry::create(9, 0.5f, true);
    KTSchedulerScriptHandlerEntry* b = KTSchedulerScriptHandlerEntry::create(9, 0.5f, false);
    // Ids grow by one per entry even when the handler is the same, so two entries for handler 9
    // can be told apart.
    EXPECT_EQ(b->getEntryId(), a->getEntryId() + 1);
    EXPECT_EQ(a->getHandler(), 9);
    EXPECT_TRUE(a->isPaused());
    EXPECT_FALSE(b->isPaused());
    EXPECT_FALSE(a->isMarkedForDeletion());
    EXPECT_EQ(a->getTimer()->getScriptHandler(), 9);
    EXPECT_FLOAT_EQ(a->getTimer()->getInterval(), 0.5f);
    // A script timer is driven by its handler number and has no selector to call.
    EXPECT_EQ(a->getTimer()->getSelector(), nullptr);
}

} // namespace
} // namespace test
} // namespace kite
