#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/platform/KTFileUtils.h"

#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TwoPlayerMessage.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/match/ActionRecorder.h"
#include "game/match/AiData.h"
#include "game/match/AiPlayer.h"
#include "game/match/AiState.h"
#include "game/match/GameScene.h"
#include "game/units/Player.h"
#include "game/match/SquadLeader.h"
#include "game/match/tests/GameSceneFixture.h"
#include "game/profile/GameServiceReports.h"
#include "game/profile/PlayerProfile.h"
#include "game/units/TransportComponent.h"
#include "game/units/UnitFactory.h"

namespace ashvale {
namespace {

class ActionRecorderTest : public test::GameSceneTest {
protected:
    // Pass and play makes both sides human, a campaign gives the second side to the computer.
    void startMatch(GameMode mode = GAME_MODE_PASS_AND_PLAY)
    {
        writeTwoSideLevel();
        start(GameScene::createWithLevelId(test::kFixtureLevel, settings(mode, PLAYER_FRACTION_GERMAN, 500), nullptr,
                                           false));
        frames(2);
        recorder = ActionRecorder::sharedInstance();
    }

    // The same match on a level that runs a script (one that does nothing): what a turn carries of
    // a script's doing (units made, changed) is taken as it was.
    void startScriptedMatch(GameMode mode = GAME_MODE_PASS_AND_PLAY)
    {
        char pattern[] = "/tmp/ashvale-recorder-XXXXXX";
        scriptRoot = mkdtemp(pattern);
        std::filesystem::create_directories(scriptRoot + "/res/lua");
        std::ofstream(scriptRoot + "/res/lua/quiet.lua") << "function onStart()\nend\n";
        kite::KTFileUtils::sharedFileUtils()->addSearchPath((scriptRoot + "/res").c_str());
        useScriptedLevel("quiet.lua", {0, 0, 0, 0});
        startMatch(mode);
        ASSERT_TRUE(scene->runsScript());
    }

    void TearDown() override
    {
        test::GameSceneTest::TearDown();
        if (!scriptRoot.empty()) {
            kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
            files->removeSearchPath((scriptRoot + "/res").c_str());
            files->purgeCachedEntries();
            std::filesystem::remove_all(scriptRoot);
        }
    }

    static void send(const Message& message) { GameEventDispatcher::sharedInstance()->sendMessage(message); }
    static void unitEvent(GameEvent event, int unitId, int arg1 = 0)
    {
        send(UnitMessage(event, arg1, 0, Unit::getUnitByID(unitId)));
    }
    static void interaction(GameEvent event, int active, int passive)
    {
        send(UnitInteractionMessage(event, Unit::getUnitByID(active), Unit::getUnitByID(passive), 1));
    }

    std::vector<int> types() const
    {
        std::vector<int> result;
        for (const RecordActionData& action : recorder->getActions()) {
            result.push_back(action.type);
        }
        return result;
    }

    ActionRecorder* recorder = nullptr;
    std::string scriptRoot;
};

TEST_F(ActionRecorderTest, ATurnStartTakesTheUnitsAndTheRandomState)
{
    startMatch();
    EXPECT_EQ(recorder->getParent(), scene);
    EXPECT_FALSE(recorder->hasActions());
    EXPECT_EQ(recorder->getRecordedPlayer(), nullptr);
    ASSERT_EQ(recorder->getSnapshots().size(), Unit::getUnitList().size());
    EXPECT_EQ(recorder->getSnapshots()[0].unitId, 3);
    EXPECT_EQ(recorder->getRandomState(), Utility::getRandomSeed());
    EXPECT_FALSE(GameServiceReports::isReplaying());
}

TEST_F(ActionRecorderTest, ActionsAreRecordedWithoutWhatTheyCauseThemselves)
{
    startMatch();
    for (int step = 0; step < 3; ++step) {
        unitEvent(kGameEventEnteredTile, 3);
    }
    interaction(kGameEventAttackStarted, 3, 7);
    // The counter-attack and the walk of a unit during the combat belong to the attack.
    interaction(kGameEventAttackStarted, 7, 3);
    unitEvent(kGameEventEnteredTile, 7);
    EXPECT_EQ(recorder->getAwaitedEvent(), kGameEventCombatEnded);
    interaction(kGameEventCombatEnded, 3, 7);
    EXPECT_EQ(recorder->getAwaitedEvent(), -1);
    unitEvent(kGameEventFortificationStarted, 7);
    EXPECT_EQ(recorder->getAwaitedEvent(), kGameEventFortified);
    unitEvent(kGameEventFortified, 7);
    send(PlayerMessage(kGameEventSurrender, 0, 0, side(1)));

    EXPECT_EQ(types(), (std::vector<int>{0, 0, 0, 1, 6, 16}));
    const RecordActionData& attack = recorder->getActions()[3];
    EXPECT_EQ(attack.activeId, 3);
    EXPECT_EQ(attack.passiveId, 7);
    EXPECT_EQ(attack.player, 1);
    EXPECT_EQ(attack.x, -1);
    EXPECT_EQ(recorder->getActions()[5].player, 1);
    EXPECT_EQ(recorder->getRecordedPlayer(), side(0));
}

TEST_F(ActionRecorderTest, AnotherUnitsActionAfterAQueuedEndIsStillRecorded)
{
    startMatch();
    // A computer turn finishes the capture at once; its end event is still queued.
    interaction(kGameEventCaptureStarted, 3, 5);
    unitEvent(kGameEventEnteredTile, 3);
    interaction(kGameEventSupplyStarted, 7, 8);
    // The supplied unit is still in the supply.
    unitEvent(kGameEventCamouflageStarted, 8);
    EXPECT_EQ(types(), (std::vector<int>{3, 2}));
    // An attack's end is never queued: nothing is recorded before it.
    interaction(kGameEventSupplyEnded, 7, 8);
    interaction(kGameEventAttackStarted, 3, 7);
    unitEvent(kGameEventFortificationStarted, 8);
    EXPECT_EQ(types(), (std::vector<int>{3, 2, 1}));
}

TEST_F(ActionRecorderTest, TheOwnOrdersOfAUnitAfterItsQueuedSupplyOrCaptureEndAreRecorded)
{
    // A computer turn finishes a supply or capture at once and goes on with a unit of it while its
    // end is still queued: the walks, actions and supply purchases of the supplier and the supplied
    // unit and the shots of a captor are orders of their own.
    enum class Then { kWalks, kAttacks, kBuysSupply };
    struct Case {
        GameEvent started;
        int actor;
        Then then;
        int recorded;
    };
    startMatch();
    for (const Case& c : {Case{kGameEventSupplyStarted, 8, Then::kWalks, RecordActionData::kMoveStep},
                          Case{kGameEventSupplyStarted, 8, Then::kAttacks, RecordActionData::kAttack},
                          Case{kGameEventSupplyStarted, 8, Then::kBuysSupply, RecordActionData::kInstantSupplyFill},
                          Case{kGameEventSupplyStarted, 7, Then::kWalks, RecordActionData::kMoveStep},
                          Case{kGameEventCaptureStarted, 7, Then::kAttacks, RecordActionData::kAttack}}) {
        SCOPED_TRACE(std::to_string(c.actor) + " records " + std::to_string(c.recorded));
        const size_t before = recorder->getActions().size();
        interaction(c.started, 7, c.started == kGameEventSupplyStarted ? 8 : 5);
        if (c.then == Then::kAttacks) {
            interaction(kGameEventAttackStarted, c.actor, 3);
            interaction(kGameEventCombatEnded, c.actor, 3);
        } else if (c.then == Then::kBuysSupply) {
            unitEvent(kGameEventInstantSupply, c.actor, 1);
        } else {
            unitEvent(kGameEventEnteredTile, c.actor);
        }
        ASSERT_EQ(recorder->getActions().size(), before + 2);
        EXPECT_EQ(recorder->getActions().back().type, c.recorded);
        EXPECT_EQ(recorder->getActions().back().activeId, c.actor);
    }
}

TEST_F(ActionRecorderTest, AResumedTurnKeepsItsRecordingAndANewOneClearsIt)
{
    startMatch();
    unitEvent(kGameEventEnteredTile, 3);
    send(PlayerMessage(kGameEventTurnStarted, 1, 0, side(0)));
    EXPECT_EQ(types(), std::vector<int>{0});
    send(PlayerMessage(kGameEventTurnStarted, 0, 0, side(1)));
    EXPECT_TRUE(types().empty());
    EXPECT_EQ(recorder->getRecordedPlayer(), nullptr);
}

// Catches the end of a replay.
class ReplayEndLog : public IGameEventReceiver {
public:
    ReplayEndLog() { GameEventDispatcher::sharedInstance()->registerEventReceiver(this, kGameEventReplayEnded, 3000); }
    ~ReplayEndLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        ends.push_back(message.getArg1());
        refused.push_back(message.getArg2());
    }
    std::vector<int> ends;
    // The count of recorded actions each replay could not play again.
    std::vector<int> refused;
};

TEST_F(ActionRecorderTest, ASkippedReplayRestoresTheTurnsStartAndPlaysItsActionsAgain)
{
    startMatch();
    Unit* tank = Unit::getUnitByID(3);
    const int health = tank->getCurrentHealth();
    const int seed = static_cast<int>(recorder->getRandomState());
    // The turn as played: the tank is hit and fortifies.
    tank->setCurrentHealth(health - 2);
    Utility::setRandomSeed(99);
    unitEvent(kGameEventFortificationStarted, 3);
    unitEvent(kGameEventFortified, 3);
    ASSERT_EQ(types(), std::vector<int>{6});

    ReplayEndLog log;
    send(TwoPlayerMessage(kGameEventReplayStarted, 0, 0, side(1), side(0)));
    EXPECT_TRUE(recorder->isReplaying());
    EXPECT_TRUE(GameServiceReports::isReplaying());
    // The restore put the turn's start back.
    EXPECT_EQ(tank->getCurrentHealth(), health);
    EXPECT_EQ(static_cast<int>(Utility::getRandomSeed()), seed);
    recorder->skip();
    EXPECT_FALSE(recorder->isReplaying());
    EXPECT_EQ(log.ends, std::vector<int>{1});
    EXPECT_FALSE(recorder->hasActions());
    EXPECT_EQ(Utility::getApplicationContext()->getFloat("animation.speed"),
              1.0f - PlayerProfile::sharedInstance()->getAnimationSpeed());
}

// A long turn shown to the next player action by action: the recorder holds what is still to be
// shown (the list and a save made meanwhile hold the turn's tail, in its order), and the rest
// skipped ends the replay.
TEST_F(ActionRecorderTest, AReplayShownStepByStepKeepsItsTail)
{
    startMatch();
    const size_t length = 1034;
    for (size_t i = 0; i < length; ++i) {
        RecordActionData leave;
        leave.type = RecordActionData::kLeaveFortification;
        leave.activeId = 3;
        // Each record marked by its place; a walk out of a fortification reads no squad.
        leave.squadId = static_cast<int32_t>(i);
        recorder->recordAction(leave);
    }
    ReplayEndLog log;
    send(TwoPlayerMessage(kGameEventReplayStarted, 0, 0, side(1), side(0)));
    ASSERT_TRUE(recorder->isReplaying());
    frames(600);
    ASSERT_TRUE(recorder->isReplaying());
    const std::vector<RecordActionData> tail = recorder->getActions();
    ASSERT_GT(tail.size(), 0u);
    ASSERT_LT(tail.size(), length) << "some were shown";
    for (size_t i = 0; i < tail.size(); ++i) {
        ASSERT_EQ(tail[i].squadId, static_cast<int32_t>(length - tail.size() + i)) << i;
    }
    char path[] = "/tmp/ashvale-replaying-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    DataOutputStream* out = DataOutputStream::createWithFileName(path);
    recorder->write(out, 8);
    ASSERT_TRUE(out->close());
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(path);
    DataInputStream* in =
        DataInputStream::createWithData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "replaying");
    RecordedTurn saved;
    ASSERT_TRUE(saved.read(in, 8));
    ASSERT_EQ(saved.actions.size(), tail.size()) << "a save holds what is left to show";
    EXPECT_EQ(saved.actions.front().squadId, tail.front().squadId);
    EXPECT_EQ(saved.actions.back().squadId, static_cast<int32_t>(length - 1));

    recorder->skip();
    EXPECT_FALSE(recorder->isReplaying());
    EXPECT_FALSE(recorder->hasActions());
    EXPECT_EQ(log.ends, std::vector<int>{1});
}

// A match left while the next player watches its last turn: the recorder's pending replay step
// must not keep it alive to hear, and replay into, the next match.
TEST_F(ActionRecorderTest, ARecorderLetGoMidReplayIsHeldByNothing)
{
    startMatch();
    unitEvent(kGameEventFortificationStarted, 3);
    unitEvent(kGameEventFortified, 3);
    send(TwoPlayerMessage(kGameEventReplayStarted, 0, 0, side(1), side(0)));
    ASSERT_TRUE(recorder->isReplaying());
    ActionRecorder* left = recorder;
    left->retain();
    ActionRecorder::purgeInstance();
    EXPECT_EQ(left->numberOfRunningActions(), 0u);
    // The next match's turn start reaches it no more: its snapshots stay as they were.
    Unit* tank = Unit::getUnitByID(3);
    const int health = left->getSnapshots()[0].health;
    tank->setCurrentHealth(health - 5);
    send(PlayerMessage(kGameEventTurnStarted, 0, 0, side(1)));
    EXPECT_EQ(left->getSnapshots()[0].health, health);
    left->release();
    recorder = ActionRecorder::sharedInstance();
}

// The rules read whether a turn is being replayed from the match's map: the recorder tells it while
// it replays, and no more once it ends or is let go.
TEST_F(ActionRecorderTest, AReplayTellsTheMatchsMapWhileItRuns)
{
    startMatch();
    HexMap* map = scene->getMap();
    Unit* tank = Unit::getUnitByID(3);
    ASSERT_EQ(tank->getMap(), map);
    EXPECT_FALSE(map->isReplaying());
    EXPECT_FALSE(tank->isInReplay());
    send(TwoPlayerMessage(kGameEventReplayStarted, 0, 0, side(1), side(0)));
    ASSERT_TRUE(recorder->isReplaying());
    EXPECT_TRUE(map->isReplaying());
    EXPECT_TRUE(tank->isInReplay());
    EXPECT_TRUE(side(0)->isReplaying());
    recorder->skip();
    EXPECT_FALSE(recorder->isReplaying());
    EXPECT_FALSE(map->isReplaying());
    EXPECT_FALSE(side(0)->isReplaying());
    // Let go mid-replay, the recorder leaves the map and the reports out of a replay.
    send(TwoPlayerMessage(kGameEventReplayStarted, 0, 0, side(1), side(0)));
    ASSERT_TRUE(map->isReplaying());
    ASSERT_TRUE(GameServiceReports::isReplaying());
    ActionRecorder::purgeInstance();
    EXPECT_FALSE(map->isReplaying());
    EXPECT_FALSE(GameServiceReports::isReplaying());
    recorder = ActionRecorder::sharedInstance();
    EXPECT_FALSE(GameServiceReports::isReplaying());
}

// A walk that a unit ahead stopped on the tile of a friend it was passing (infantry make room) is
// walked again, although a walk onto a held tile would not start in play; one that ends on a
// friend it could not pass (the side's base) is refused.
TEST_F(ActionRecorderTest, AReplayedWalkEndingOnAFriendsTileIsWalkedAgainWhereItCouldPass)
{
    startMatch();
    Unit* infantry =
        UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(Unit::getNextUnitID(), test::kInfantry, 1, 4, 3, 0, 0);
    ASSERT_NE(infantry, nullptr);
    Unit* truck = Unit::getUnitByID(7);
    HexMap* map = scene->getMap();
    HexTile* start = truck->getTile();
    HexTile* base = Unit::getUnitByID(5)->getTile();
    for (HexTile* held : {infantry->getTile(), base}) {
        SCOPED_TRACE(held == base ? "the base's tile" : "the infantry's tile");
        // The truck's side's turn.
        send(PlayerMessage(kGameEventTurnStarted, 0, 0, side(1)));
        start->removeUnit(truck);
        truck->setMapPosition(held->getMapPositionX(), held->getMapPositionY());
        held->addUnit(truck);
        unitEvent(kGameEventEnteredTile, 7);
        ASSERT_EQ(types(), std::vector<int>{RecordActionData::kMoveStep});

        ReplayEndLog log;
        send(TwoPlayerMessage(kGameEventReplayStarted, 0, 0, side(1), side(0)));
        recorder->skip();
        if (held == base) {
            EXPECT_EQ(log.refused, std::vector<int>{1});
            EXPECT_EQ(truck->getTile(), start);
        } else {
            EXPECT_EQ(log.refused, std::vector<int>{0});
            EXPECT_EQ(truck->getTile(), map->getTile(held->getMapPositionX(), held->getMapPositionY()));
            EXPECT_TRUE(held->hasUnit(truck));
            held->removeUnit(truck);
            truck->setMapPosition(start->getMapPositionX(), start->getMapPositionY());
            start->addUnit(truck);
        }
    }
}

// A recorded order the rules refuse (the base cannot walk) ends the replay with the rest of the
// turn untaken, all of it counted in its end, skipped or watched.
TEST_F(ActionRecorderTest, ARecordedActionThatCannotPlayAgainEndsTheReplayAndIsCounted)
{
    startMatch();
    unitEvent(kGameEventEnteredTile, 5);
    unitEvent(kGameEventFortificationStarted, 5);
    ASSERT_EQ(types(), (std::vector<int>{RecordActionData::kMoveStep, RecordActionData::kFortify}));
    const std::vector<RecordActionData> recorded = recorder->getActions();

    ReplayEndLog log;
    send(TwoPlayerMessage(kGameEventReplayStarted, 0, 0, side(1), side(0)));
    recorder->skip();
    EXPECT_EQ(log.refused, std::vector<int>{2});

    // The turn the replay's end starts comes first.
    frames(2);
    for (const RecordActionData& action : recorded) {
        recorder->recordAction(action);
    }
    send(TwoPlayerMessage(kGameEventReplayStarted, 0, 0, side(1), side(0)));
    // A minute of frames: the watched fortification's end never comes.
    for (int i = 0; i < 3600 && recorder->isReplaying(); ++i) {
        frame();
    }
    EXPECT_FALSE(recorder->isReplaying());
    EXPECT_EQ(log.refused, (std::vector<int>{2, 2}));
}

TEST_F(ActionRecorderTest, AReplayPutsTheTurnsCargoBackIntoItsCarriersHold)
{
    startMatch();
    Unit* truck = Unit::getUnitByID(7);
    auto* hold = dynamic_cast<TransportComponent*>(truck->getTransportComp());
    ASSERT_NE(hold, nullptr);
    ASSERT_EQ(hold->getLoadedUnits().size(), 1u);
    Unit* cargo = hold->getLoadedUnits().front();
    // The turn as played: the infantry got off.
    hold->unloadUnit(cargo);
    cargo->setTransportingUnit(nullptr);
    for (int replay = 0; replay < 2; ++replay) {
        SCOPED_TRACE(replay);
        send(TwoPlayerMessage(kGameEventReplayStarted, 0, 0, side(1), side(0)));
        recorder->skip();
        EXPECT_EQ(hold->getLoadedUnits(), std::vector<Unit*>{cargo});
        EXPECT_EQ(cargo->getTransportingUnit(), truck);
    }
}

TEST_F(ActionRecorderTest, WhatAScriptDidInTheTurnIsReplayedInItsPlace)
{
    startScriptedMatch();
    Unit* tank = Unit::getUnitByID(3);
    const int health = tank->getCurrentHealth();
    const int waveId = Unit::getNextUnitID();
    ActionRecorder::noteScriptRun(true);
    tank->setCurrentHealth(health - 3);
    // A wave the script sends and gold it gives are the script's, not a purchase of the side.
    ASSERT_NE(UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(waveId, test::kInfantry, 1, 0, 3, 0, 0),
              nullptr);
    side(0)->addLocalGold(150);
    ActionRecorder::noteScriptGold(0, 150);
    ActionRecorder::noteScriptRun(false);
    // A script run that changes nothing records nothing.
    ActionRecorder::noteScriptRun(true);
    ActionRecorder::noteScriptRun(false);
    unitEvent(kGameEventFortificationStarted, 3);
    unitEvent(kGameEventFortified, 3);
    EXPECT_EQ(types(), (std::vector<int>{RecordActionData::kScriptUnitCreated, RecordActionData::kScriptGold,
                                         RecordActionData::kScriptState, RecordActionData::kFortify}));
    const int gold = side(0)->getLocalGold();

    send(TwoPlayerMessage(kGameEventReplayStarted, 0, 0, side(1), side(0)));
    EXPECT_EQ(tank->getCurrentHealth(), health);
    EXPECT_EQ(Unit::getUnitByID(waveId), nullptr) << "the replay makes the wave anew";
    recorder->skip();
    EXPECT_EQ(tank->getCurrentHealth(), health - 3);
    ASSERT_NE(Unit::getUnitByID(waveId), nullptr);
    EXPECT_EQ(Unit::getUnitByID(waveId)->getTemplateID(), test::kInfantry);
    EXPECT_EQ(side(0)->getLocalGold(), gold) << "the purse the turn left holds the script's gold already";
}

// A turn that starts with the tank nearly destroyed buys it an instant supply; the replay buys
// it again.
TEST_F(ActionRecorderTest, AReplayedInstantSupplyOfOnePackageBuysItAgain)
{
    startMatch();
    Unit* tank = Unit::getUnitByID(3);
    tank->setCurrentHealth(1);
    send(PlayerMessage(kGameEventTurnStarted, 0, 0, side(0)));
    tank->performInstantSupplySingle();
    const int bought = tank->getCurrentHealth();
    ASSERT_GT(bought, 1);
    unitEvent(kGameEventInstantSupply, 3, 0);
    EXPECT_EQ(types(), std::vector<int>{RecordActionData::kInstantSupplySingle});
    send(TwoPlayerMessage(kGameEventReplayStarted, 0, 0, side(1), side(0)));
    EXPECT_EQ(tank->getCurrentHealth(), 1);
    recorder->skip();
    EXPECT_EQ(tank->getCurrentHealth(), bought);
}

TEST_F(ActionRecorderTest, AReplayedInstantSupplyFillFillsAgain)
{
    startMatch();
    Unit* tank = Unit::getUnitByID(3);
    tank->setCurrentHealth(1);
    send(PlayerMessage(kGameEventTurnStarted, 0, 0, side(0)));
    tank->performInstantSupplyFill();
    unitEvent(kGameEventInstantSupply, 3, 1);
    EXPECT_EQ(types(), std::vector<int>{RecordActionData::kInstantSupplyFill});
    send(TwoPlayerMessage(kGameEventReplayStarted, 0, 0, side(1), side(0)));
    EXPECT_EQ(tank->getCurrentHealth(), 1);
    recorder->skip();
    EXPECT_EQ(tank->getCurrentHealth(), tank->getMaxHealth());
}

// The computer's squads change outside the recorded actions: a squad joins another, an order
// (a script's, a stand-in player's) gives or takes a target. A replay of each turn ends on the
// targets the turn ended on.
TEST_F(ActionRecorderTest, AReplayEndsOnTheTargetsTheComputersSquadsWereLeftWith)
{
    startMatch(GAME_MODE_CAMPAIGN);
    auto* ai = dynamic_cast<AiPlayer*>(side(1));
    ASSERT_NE(ai, nullptr);
    for (int squad : {11, 12}) {
        UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(Unit::getNextUnitID(), test::kTank, 1,
                                                                      squad - 9, 0, squad, AiState::kWait);
    }
    HexMap* map = scene->getMap();
    ai->setTargetTile(12, map->getTile(3, 4));
    // The target's column; -1 for none, -2 for a squad that is gone.
    auto target = [ai](int squad) {
        Unit* leader = ai->getSquadLeader(squad);
        auto* component = leader != nullptr ? dynamic_cast<SquadLeader*>(leader->getSquadLeaderComp()) : nullptr;
        HexTile* tile = component != nullptr ? component->getScriptTile() : nullptr;
        return component == nullptr ? -2 : tile != nullptr ? tile->getMapPositionX() : -1;
    };
    struct Turn {
        const char* name;
        std::function<void()> play;
        int first;
        int second;
    };
    const Turn turns[] = {
        {"a squad with a target joins one without", [ai]() { ai->mergeSquads(12, 11); }, -1, -2},
        {"a target is given", [ai, map]() { ai->setTargetTile(11, map->getTile(2, 4)); }, 2, -2},
        {"the target is taken away", [ai]() { ai->setTargetTile(11, nullptr); }, -1, -2},
    };
    for (const Turn& turn : turns) {
        send(PlayerMessage(kGameEventTurnStarted, 0, 0, side(0)));
        turn.play();
        ASSERT_EQ(target(11), turn.first) << turn.name;
        ASSERT_EQ(target(12), turn.second) << turn.name;
        send(TwoPlayerMessage(kGameEventReplayStarted, 0, 0, side(0), side(1)));
        recorder->skip();
        EXPECT_EQ(target(11), turn.first) << turn.name;
        EXPECT_EQ(target(12), turn.second) << turn.name;
    }
}

// A unit bought in the turn takes its squad's state as it is then; what the side orders afterwards
// (the squad sent on, its leader alone kept back) is not in the actions. The replay makes it as it
// was made, whatever its squad's state is by then, and ends on the state the turn left it in.
TEST_F(ActionRecorderTest, AReplayEndsOnTheStateANewComputerUnitWasLeftIn)
{
    startScriptedMatch(GAME_MODE_CAMPAIGN);
    auto* ai = dynamic_cast<AiPlayer*>(side(1));
    ASSERT_NE(ai, nullptr);
    UnitFactory* factory = UnitFactory::sharedInstance();
    struct Case {
        const char* name;
        int squad;
        // The state of the squad's leader at the turn's start; -1: the bought unit leads a squad of its own.
        int leaderState;
        std::function<void(Unit* leader)> afterwards;
        int expected;
    };
    const Case cases[] = {
        {"its own squad sent on", 11, -1, [ai](Unit*) { ai->changeSquadState(11, AiState::kAttackAggressive); },
         AiState::kAttackAggressive},
        {"its squad's leader kept back alone", 12, AiState::kAttackAggressive,
         [](Unit* leader) { leader->setAiStateComp(AiState::createStateWithId(AiState::kPassive, leader, 0)); },
         AiState::kAttackAggressive},
    };
    int column = 0;
    for (const Case& turn : cases) {
        Unit* leader = turn.leaderState == -1
                           ? nullptr
                           : factory->createPlayerUnitWithUnitTemplate(Unit::getNextUnitID(), test::kTank, 1, column++,
                                                                       0, turn.squad, turn.leaderState);
        send(PlayerMessage(kGameEventTurnStarted, 0, 0, side(1)));
        Unit* bought = factory->createPlayerUnitWithUnitTemplate(Unit::getNextUnitID(), test::kTank, 1, column++, 0,
                                                                 turn.squad, AiState::kWait);
        ASSERT_NE(bought, nullptr) << turn.name;
        const int id = bought->getID();
        turn.afterwards(leader);
        ASSERT_EQ(bought->getAiState(), turn.expected) << turn.name;
        send(PlayerMessage(kGameEventTurnEnded, 0, 0, side(1)));

        send(TwoPlayerMessage(kGameEventReplayStarted, 0, 0, side(0), side(1)));
        recorder->skip();
        Unit* made = Unit::getUnitByID(id);
        ASSERT_NE(made, nullptr) << turn.name;
        EXPECT_EQ(made->getAiState(), turn.expected) << turn.name;
    }
}

// The replay takes away the units made in the turn it repeats and makes them anew: the computer,
// which saw one of them arrive in that turn, still remembers it where it saw it.
TEST_F(ActionRecorderTest, AReplayLeavesTheComputersMemoryAsTheTurnLeftIt)
{
    startScriptedMatch(GAME_MODE_CAMPAIGN);
    auto* ai = dynamic_cast<AiPlayer*>(side(1));
    ASSERT_NE(ai, nullptr);
    send(PlayerMessage(kGameEventTurnStarted, 0, 0, side(1)));
    // A wave of the person's side arrives in the computer's turn.
    Unit* wave = UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(Unit::getNextUnitID(), test::kTank,
                                                                                 0, 0, 3, 0, AiState::kWait);
    ASSERT_NE(wave, nullptr);
    const int id = wave->getID();
    ai->getAiData()->addUnitToMap(wave);
    send(PlayerMessage(kGameEventTurnEnded, 0, 0, side(1)));

    ReplayEndLog log;
    send(TwoPlayerMessage(kGameEventReplayStarted, 0, 0, side(0), side(1)));
    recorder->skip();
    ASSERT_EQ(log.refused, std::vector<int>{0});
    const std::vector<KnownEnemyStore> known = ai->getKnownEnemies();
    ASSERT_EQ(known.size(), 1u);
    EXPECT_EQ(known.front().unitId, id);
    EXPECT_EQ(known.front().x, 0);
    EXPECT_EQ(known.front().y, 3);
    EXPECT_EQ(ai->getAiData()->getKnownUnitAt(0, 3), Unit::getUnitByID(id));
}

// Side 1's sniper walks up to side 0's, which stands beside a neutral base: in that turn the
// walker spots the sniper it reached and, being on turn, stays camouflaged itself. The replay
// side 0 watches ends as the turn ended, whatever the base or the watcher's units stand next to.
TEST_F(ActionRecorderTest, AReplaySpotsCamouflagedUnitsAsTheTurnItPlaysDid)
{
    writeSniperLevel();
    start(GameScene::createWithLevelId(test::kFixtureLevel,
                                       settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN, 500), nullptr, false));
    frames(2);
    recorder = ActionRecorder::sharedInstance();
    Unit* german = Unit::getUnitByID(3);
    Unit* soviet = Unit::getUnitByID(7);
    ASSERT_TRUE(german->getIsCamouflaged());
    ASSERT_TRUE(soviet->getIsCamouflaged());
    endTurn(side(0));
    pressPlay();
    ASSERT_EQ(activePlayer(), side(1));
    stepTo(soviet, 3, 1);
    stepTo(soviet, 2, 1);
    ASSERT_TRUE(soviet->nextTo(german));
    frames(2);
    ASSERT_FALSE(german->getIsCamouflaged());
    ASSERT_EQ(german->getSpottedByPlayers(), std::vector<int>{1});
    ASSERT_TRUE(soviet->getIsCamouflaged());
    auto camouflage = [](Unit* unit) {
        const SerializableUnit record = unit->toSerializable();
        return std::make_tuple(record.column, record.row, record.isCamouflaged, record.spottedBy);
    };
    const auto germanAtEnd = camouflage(german);
    const auto sovietAtEnd = camouflage(soviet);

    ReplayEndLog log;
    endTurn(side(1));
    frames(45);
    scene->getTurnHandler()->getPlayButton()->activate();
    for (int i = 0; i < 10 && !recorder->isReplaying(); ++i) {
        frame();
    }
    ASSERT_TRUE(recorder->isReplaying());
    recorder->skip();
    EXPECT_EQ(log.refused, std::vector<int>{0});
    EXPECT_EQ(camouflage(german), germanAtEnd);
    EXPECT_EQ(camouflage(soviet), sovietAtEnd);
    // The watcher does not see the sniper that was on turn.
    EXPECT_TRUE(soviet->getIsHiddenByCamouflage());
    EXPECT_FALSE(german->getIsHiddenByCamouflage());
}

} // namespace
} // namespace ashvale
