/*
 * Checks how the squads of a computer player act as a whole: the order in which members decide,
 * merges, the handover from a dead leader, waiting squads turning to attack, a turn from its start
 * to its end, and the calls made by scripts. Most of the units are passive, so the passes run
 * without moves and the noted ids show the order alone. A log hooked onto the units' AI task notes
 * who decides and can act in the middle of a decision, while an event counter notes what the
 * computer announces. Both have to be set up before the squads run.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/ITaskHandler.h"
#include "game/core/PlayerMessage.h"
#include "game/match/AiScriptCalls.h"
#include "game/profile/PlayerProfile.h"
#include "game/match/tests/AiTestSupport.h"

namespace ashvale {
namespace {

using test::kInfantry;
using test::kTank;
using test::kTruck;

// Notes every unit AI pass (task 100) by unit id; `onPass` may act inside the decision.
class PassLog : public ITaskHandler {
public:
    int getPriority() override { return -10; }
    void handleTask(const TaskData& task) override
    {
        if (task.getTaskId() != kTaskUnitAi) {
            return;
        }
        // Noted before the callback runs, so a unit that dies inside onPass is still in the list.
        ids.push_back(current);
        if (onPass) {
            onPass(current);
        }
    }
    void watch(Unit* unit)
    {
        // One log per unit: the unit is told apart by its own handler.
        auto* handler = new UnitPass(this, unit);
        // The log owns the handlers and the unit gets a plain pointer, so the log has to outlive
        // the AI tasks sent to the units it watches.
        handlers.emplace_back(handler);
        unit->addTaskHandler(kTaskUnitAi, handler);
    }

    // Puts the id of its own unit into the log and then forwards the task. That is how the log's
    // handleTask, which looks only at the task id, knows who is deciding.
    struct UnitPass : ITaskHandler {
        UnitPass(PassLog* owner, Unit* watched) : log(owner), unit(watched) {}
        int getPriority() override { return -10; }
        void handleTask(const TaskData& task) override
        {
            log->current = unit->getID();
            log->handleTask(task);
        }
        PassLog* log;
        Unit* unit;
    };

    std::vector<int> ids;
    int current = 0;
    // May stay empty, in which case a pass is noted and nothing else happens.
    std::function<void(int)> onPass;
    std::vector<std::unique_ptr<UnitPass>> handlers;
};

// Registers for one event when created and unregisters when destroyed. It has to exist before the
// step under test, since events sent earlier are not counted.
class EventCount : public IGameEventReceiver {
public:
    explicit EventCount(GameEvent event) { GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 5); }
    ~EventCount() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        ++count;
        // A message that names no player is counted too, but leaves lastPlayer as it was.
        if (const auto* about = dynamic_cast<const PlayerMessage*>(&message)) {
            lastPlayer = about->getPlayer();
        }
    }
    int count = 0;
    Player* lastPlayer = nullptr;
};

// The tests share a flat map of 8 by 6 tiles. The log is a member of the fixture, so it lives as
// long as the test body and the handlers stay valid throughout.
class AiSquadTest : public test::AiTest {
protected:
    void SetUp() override
    {
        AiTest::SetUp();
        startMatch(8, 6, [](int, int) { return 0; });
    }

    // Passive units: the passes run, nobody acts.
    Unit* member(int type, int x, int y, int squad) { return place(type, 1, x, y, squad, AiState::kPassive); }

    // A callback scheduled for the next frame runs on the scheduler's second step.
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }

    // Starts both passes of one squad through its leader, without the rest of the computer's
    // calculation. The squad must have a leader, as the result is used unchecked.
    void runSquad(int squad) { computer->getSquadLeader(squad)->scheduleTask(TaskData(kTaskSquadAi)); }

    PassLog log;
};

TEST_F(AiSquadTest, ASquadDecidesLeaderFirstTwiceAndAnEmptySquadRunsItsLeaderTwice)
{
    // The first unit placed in a squad becomes its leader: squad 1 has nobody else, squad 2 gets
    // two members.
    Unit* alone = member(kTank, 0, 0, 1);
    Unit* leader = member(kTank, 2, 0, 2);
    Unit* first = member(kTank, 3, 0, 2);
    Unit* second = member(kInfantry, 4, 0, 2);
    for (Unit* unit : {alone, leader, first, second}) {
        log.watch(unit);
    }
    ASSERT_EQ(computer->getSquadLeader(2), leader);
    EXPECT_EQ(first->getSquadLeader(), leader);
    EXPECT_NE(first->getAiStateComp(), nullptr);

    runSquad(1);
    EXPECT_EQ(log.ids, (std::vector<int>{alone->getID(), alone->getID()}));
    EXPECT_TRUE(squadOf(1)->isDone());

    log.ids.clear();
    runSquad(2);
    const int l = leader->getID();
    const int a = first->getID();
    const int b = second->getID();
    // Leader first, then the members in the order they were placed, and the second pass repeats
    // that order.
    EXPECT_EQ(log.ids, (std::vector<int>{l, a, b, l, a, b}));

    // The end of a turn readies the squads for the next.
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnEnded, 0, 0, computer));
    EXPECT_FALSE(squadOf(2)->isDone());
    EXPECT_FALSE(squadOf(2)->isControllCalculation());
}

TEST_F(AiSquadTest, AMemberKilledInItsOwnDecisionKeepsItsStateUntilTheDecisionReturns)
{
    Unit* leader = member(kTank, 2, 0, 2);
    Unit* victim = member(kTank, 3, 0, 2);
    Unit* last = member(kInfantry, 4, 0, 2);
    for (Unit* unit : {leader, victim, last}) {
        log.watch(unit);
    }
    bool keptDuringDecision = false;
    log.onPass = [&](int id) {
        // The callback runs for the other units as well, and the second condition keeps the
        // removal from being done twice.
        if (id != victim->getID() || victim->isDead()) {
            return;
        }
        victim->setCurrentHealth(0);
        UnitFactory::sharedInstance()->removeUnit(victim);
        // Read while the victim's own AI task is still running. A state released at this point
        // would be gone before the decision that uses it has returned.
        keptDuringDecision = victim->getAiStateComp() != nullptr;
    };
    runSquad(2);
    EXPECT_TRUE(keptDuringDecision);
    EXPECT_EQ(victim->getAiStateComp(), nullptr);
    // Nobody is passed over when the member leaves.
    const int l = leader->getID();
    // The first pass has all three units, the second only the two left, which makes five entries.
    // The last member comes right after the victim, so it is the one that would be skipped if the
    // removal shifted the list under the loop.
    EXPECT_EQ(log.ids, (std::vector<int>{l, victim->getID(), last->getID(), l, last->getID()}));
}

TEST_F(AiSquadTest, ALeaderDyingInItsDecisionHandsOverAndIsReleasedAfterThePass)
{
    Unit* leader = member(kTank, 2, 0, 2);
    Unit* first = member(kTank, 3, 0, 2);
    Unit* second = member(kTank, 4, 0, 2);
    for (Unit* unit : {leader, first, second}) {
        log.watch(unit);
    }
    // Kept as a pointer because the same component object is expected to pass from the old leader
    // to the new one.
    SquadLeader* component = squadOf(2);
    log.onPass = [&](int id) {
        if (id == leader->getID() && !leader->isDead()) {
            leader->setCurrentHealth(0);
            UnitFactory::sharedInstance()->removeUnit(leader);
            // Still deciding: its components stay until the pass is over.
            EXPECT_EQ(leader->getSquadLeaderComp(), component);
        }
    };
    computer->calculateAI();
    // Both members are tanks and equally fit to lead, so the later one is taken.
    EXPECT_EQ(computer->getSquadLeader(2), second);
    EXPECT_EQ(second->getSquadLeaderComp(), component);
    EXPECT_EQ(leader->getSquadLeaderComp(), nullptr);
    EXPECT_EQ(leader->getAiStateComp(), nullptr);
    // The first remaining member goes on; the new leader leads the control pass.
    EXPECT_EQ(log.ids, (std::vector<int>{leader->getID(), first->getID(), second->getID(), first->getID()}));
}

TEST_F(AiSquadTest, ADeadLeaderPassesOnToTheLastArmedMemberThenToAnUnarmedOneAndToAntiAircraftLast)
{
    // Makes infantry the anti-aircraft type for this test, so that a squad can hold a tank, a
    // truck and a unit that should lead only as a last resort.
    sUnitData[kInfantry].category = UNIT_CATEGORY_ANTI_AIRPLANES;
    struct Case {
        std::vector<int> memberTypes;
        int newLeader;
    };
    // A truck picks no target: leading, it would hold its squad back for good.
    const Case cases[] = {{{kTank, kInfantry, kInfantry}, 0},
                          {{kInfantry, kTank, kInfantry}, 1},
                          {{kInfantry, kInfantry}, 1},
                          {{kTank, kTruck}, 0},
                          {{kTruck, kInfantry}, 0}};
    int squad = 1;
    for (const Case& c : cases) {
        // Each case has its own squad id and its own row, so the units of earlier cases can stay:
        // squad 1 stands in row 0 and squad 5 in row 4.
        Unit* leader = member(kTank, 0, squad - 1, squad);
        std::vector<Unit*> members;
        for (size_t i = 0; i < c.memberTypes.size(); ++i) {
            members.push_back(member(c.memberTypes[i], static_cast<int>(i) + 1, squad - 1, squad));
        }
        SquadLeader* component = squadOf(squad);
        // A request left by the old leader must not carry over: the component is kept, but its
        // pending change has to read -1 after the handover.
        component->setChangeTo(3);
        leader->setCurrentHealth(0);
        UnitFactory::sharedInstance()->removeUnit(leader);
        Unit* expected = members[static_cast<size_t>(c.newLeader)];
        EXPECT_EQ(computer->getSquadLeader(squad), expected) << squad;
        EXPECT_EQ(expected->getSquadLeaderComp(), component) << squad;
        EXPECT_EQ(expected->getSquadLeader(), nullptr) << squad;
        EXPECT_EQ(leader->getSquadLeaderComp(), nullptr) << squad;
        EXPECT_EQ(component->getChangeTo(), -1) << squad;
        // The new leader is taken out of the member list, so a squad with three members is left
        // with two.
        EXPECT_EQ(component->getSquadMembers().size(), c.memberTypes.size() - 1) << squad;
        for (Unit* remaining : component->getSquadMembers()) {
            EXPECT_EQ(remaining->getSquadLeader(), expected) << squad;
        }
        ++squad;
    }
}

TEST_F(AiSquadTest, AUnitBoughtAtABaseTakenThisTurnJoinsNoSquadOfTheBasesOldSide)
{
    // The capture has given the base to the person; its end, which takes the base out of the
    // computer's squad, is still to be told when the person buys a unit of the same squad id.
    Unit* base = member(kTank, 0, 0, 1);
    // The owner changes while the unit is still the leader of the computer's squad 1. This is the
    // state in which the purchase below must not find a squad to join.
    base->setPlayer(human);
    base->setPreviousPlayer(computer);
    Unit* bought = place(kTank, 0, 1, 0, 1);
    EXPECT_TRUE(squadOf(1)->getSquadMembers().empty());
    EXPECT_EQ(bought->getSquadLeader(), nullptr);
    // Once the base leaves the squad, the computer has no squad 1 left to act for the bought unit.
    squadOf(1)->removeUnitFromSquad(base);
    EXPECT_EQ(computer->getSquadLeader(1), nullptr);
    EXPECT_EQ(bought->getSquadLeaderComp(), nullptr);
}

TEST_F(AiSquadTest, AMergedSquadActsAgainWithItsNewMembers)
{
    Unit* target = member(kTank, 0, 0, 1);
    Unit* merging = member(kTank, 3, 3, 2);
    Unit* follower = member(kInfantry, 4, 3, 2);
    for (Unit* unit : {target, merging, follower}) {
        log.watch(unit);
    }
    EventCount merged(kGameEventSquadsMerged);
    EventCount ended(kGameEventEndTurnRequested);
    // Passive units do not ask for a merge themselves, so the request is set by hand and carried
    // out by the calculation.
    squadOf(2)->setMergeWith(1);
    computer->calculateAI();

    EXPECT_EQ(computer->getSquadLeader(2), nullptr);
    EXPECT_EQ(merged.count, 2);
    EXPECT_EQ(follower->getSquadLeader(), target);
    EXPECT_EQ(merging->getSquadLeader(), target);
    EXPECT_EQ(merging->getSquadLeaderComp(), nullptr);
    EXPECT_EQ(merging->getSquadId(), 1);
    // The follower stands before its former leader in the list, and the control pass below takes
    // them in that order.
    EXPECT_EQ(squadOf(1)->getSquadMembers(), (std::vector<Unit*>{follower, merging}));
    // Squad 1 acted first; after the merge its new members decide in its control pass.
    const int t = target->getID();
    EXPECT_EQ(log.ids, (std::vector<int>{t, t, follower->getID(), merging->getID()}));
    // The end of the turn is not requested inside the calculation but on a later frame, so the
    // count is still 0 here and 1 after two frames.
    EXPECT_EQ(ended.count, 0);
    frames(2);
    EXPECT_EQ(ended.count, 1);
    EXPECT_EQ(ended.lastPlayer, computer);
}

TEST_F(AiSquadTest, AMergeWithAMissingSquadIsDroppedAndTheSquadStillActs)
{
    Unit* first = member(kTank, 0, 0, 1);
    Unit* second = member(kTank, 3, 3, 2);
    for (Unit* unit : {first, second}) {
        log.watch(unit);
    }
    EventCount ended(kGameEventEndTurnRequested);
    // There is no squad 42. The request has to be cleared, and both squads still get their two
    // passes, one squad after the other.
    squadOf(1)->setMergeWith(42);
    computer->calculateAI();
    EXPECT_EQ(squadOf(1)->getMergeWith(), -1);
    EXPECT_EQ(log.ids, (std::vector<int>{first->getID(), first->getID(), second->getID(), second->getID()}));
    frames(2);
    EXPECT_EQ(ended.count, 1);
}

TEST_F(AiSquadTest, WithoutAttackingSquadsAWaitingSquadAttacksAndTheLastAttackerTurnsAggressive)
{
    Unit* waiting = place(kTank, 1, 0, 0, 1, AiState::kWait);
    Unit* attacking = place(kTank, 1, 7, 5, 2, AiState::kAttack);
    computer->calculateAI();
    // One squad attacks already: the waiting squad waits, the attacking one is the last.
    EXPECT_EQ(waiting->getAiState(), AiState::kWait);
    EXPECT_EQ(attacking->getAiState(), AiState::kAttackAggressive);

    // Readies the squads for another turn, so that the next calculation lets squad 1 act again.
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnEnded, 0, 0, computer));
    UnitFactory::sharedInstance()->removeUnit(attacking);
    computer->calculateAI();
    // With the attacker gone no squad attacks, so the waiting one is set to attack. As it is then
    // also the last attacker, the same calculation makes it aggressive.
    EXPECT_EQ(waiting->getAiState(), AiState::kAttackAggressive);
}

TEST_F(AiSquadTest, AComputerTurnRunsFromItsStartToItsEndAndNoneAfterGameOver)
{
    Unit* leader = member(kTank, 0, 0, 1);
    log.watch(leader);
    matchStarted();
    EventCount ended(kGameEventEndTurnRequested);
    Context* application = Utility::getApplicationContext();
    // Starts from 1, so that the 0 read below can only come from the start of the turn.
    application->set("animation.speed", Float::createWithValue(1.0f));
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnStarted, 0, 0, computer));
    EXPECT_FLOAT_EQ(application->getFloat("animation.speed"), 0.0f);
    // The turn is spread over several frames. Eight leave it room to finish without tying the test
    // to the frame on which a step falls.
    frames(8);
    EXPECT_EQ(log.ids, (std::vector<int>{leader->getID(), leader->getID()}));
    EXPECT_EQ(ended.count, 1);
    // The speed is worked out from the profile again and not put back to the 1 set above: a
    // profile value of 0.25 would give 0.75.
    EXPECT_FLOAT_EQ(application->getFloat("animation.speed"),
                    1.0f - PlayerProfile::sharedInstance()->getAnimationSpeed());

    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventGameOver, 1, 0));
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnStarted, 0, 0, computer));
    frames(8);
    // The counts stay where the first turn left them: after the game is over, the start of a turn
    // brings neither a decision nor a request to end it.
    EXPECT_EQ(log.ids.size(), 2u);
    EXPECT_EQ(ended.count, 1);
}

TEST_F(AiSquadTest, ScriptsSetTargetsGuardAreasAndStatesOfComputerSquadsOnly)
{
    Unit* leader = member(kTank, 0, 0, 4);
    ASSERT_TRUE(AiScriptCalls::setTargetTile(1, 4, 5, 3));
    EXPECT_EQ(squadOf(4)->getScriptTile(), map->getTile(5, 3));
    // The target is also entered in the computer's own list of squad data, with the column as x.
    ASSERT_EQ(computer->getSquadData().size(), 1u);
    EXPECT_EQ(computer->getSquadData()[0].x, 5);

    // A guard area in column 0 is refused and must leave the defended tile unset. The same row and
    // radius in column 2 are accepted.
    EXPECT_FALSE(AiScriptCalls::setGuardArea(1, 4, 0, 3, 2));
    EXPECT_EQ(squadOf(4)->getDefendedTile(), nullptr);
    EXPECT_TRUE(AiScriptCalls::setGuardArea(1, 4, 2, 3, 2));
    EXPECT_EQ(squadOf(4)->getDefendedTile(), map->getTile(2, 3));
    EXPECT_EQ(squadOf(4)->getDefenseRadius(), 2);

    // On its own turn the change waits for the squad's pass; otherwise it is made at once.
    EXPECT_TRUE(AiScriptCalls::changeSquadState(1, 4, AiState::kMove));
    EXPECT_EQ(squadOf(4)->getChangeTo(), AiState::kMove);
    EXPECT_EQ(leader->getAiState(), AiState::kPassive);
    // With the human active the change takes effect at once, and the kMove still waiting is
    // dropped, so it cannot undo kAttack in a later pass.
    Utility::getApplicationContext()->set("active.player", human);
    EXPECT_TRUE(AiScriptCalls::changeSquadState(1, 4, AiState::kAttack));
    EXPECT_EQ(leader->getAiState(), AiState::kAttack);
    EXPECT_EQ(squadOf(4)->getChangeTo(), -1);
    EXPECT_FALSE(AiScriptCalls::changeSquadState(0, 4, AiState::kAttack));
}

} // namespace
} // namespace ashvale
