/*
 * Checks that a match written to a save comes back the same, and that damaged or contradictory
 * saves make no match. The tests play a small match, take its state or its bytes, close it, load
 * again and compare; the damage tests change chosen bytes at computed offsets first. The online
 * tests add a connector that notes outgoing calls and a clock set by hand, so one process plays
 * both devices of a match. Units, map, recorder, missions, triggers and profile are shared state,
 * so a match must be closed before the next starts, and pointers into it must be fetched again
 * after a load.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTUserDefault.h"
#include "framework/core/KTData.h"
#include "framework/core/KTDataOutputStreamBuffer.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/tests/MultiplayerTestSupport.h"
#include "framework/services/socialgaming/SocialGamingPlayer.h"
#include "game/cloud/CloudDataContainer.h"
#include "game/cloud/SavegameBundle.h"
#include "game/core/Context.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/Utility.h"
#include "game/match/ActionRecorder.h"
#include "game/match/AiData.h"
#include "game/match/AiPlayer.h"
#include "game/match/AiState.h"
#include "game/match/GameScene.h"
#include "game/match/OnlineStakes.h"
#include "game/match/HumanPlayer.h"
#include "game/model/MatchLimits.h"
#include "game/match/MPDestroyAllHandler.h"
#include "game/model/SerializableUnit.h"
#include "game/match/SquadLeader.h"
#include "game/match/TurnHandler.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/PlayerMessage.h"
#include "game/profile/IProfileServices.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/AppServices.h"
#include "game/match/tests/GameSceneFixture.h"
#include "game/match/tests/SaveLayout.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/script/MissionManager.h"
#include "game/script/ScriptManager.h"
#include "game/script/ScriptMission.h"
#include "game/script/TriggerManager.h"
#include "game/units/TransportComponent.h"
#include "game/units/UnitFactory.h"

namespace ashvale {
namespace {

namespace fs = std::filesystem;

// The state a save must bring back, taken from the running match.
struct MatchState {
    int levelId = 0;
    int gameMode = 0;
    int faction = 0;
    std::vector<std::string> names;
    std::vector<int> gold;
    int currentIndex = 0;
    int round = 0;
    int turnCount = 0;
    int unitCounter = 0;
    std::vector<SerializableUnit> units;
    // Ids whose entry in the unit list is null. They have no record in units, but they must
    // survive a load so that the id is not given out again.
    std::vector<int> placeholders;
    // Runs parallel to units, as holds does: entry i belongs to units[i], and -1 stands for a unit
    // that nothing carries.
    std::vector<int> carriers;
    // The units in each unit's hold, by id.
    std::vector<std::vector<int>> holds;
    // Only the number of recorded actions is compared, not what they are.
    size_t actions = 0;
    int xp = 0;
    unsigned long seed = 0;
    int medalXp = 0;
    // Id, status, progress, experience, primary flag and text of each objective.
    std::vector<std::tuple<int, int, int, int, bool, std::string>> missions;
};

class SaveGameTest : public test::SavingGameSceneTest {
protected:
    // Reads the running match through the scene and the shared instances and keeps copies, so the
    // result stays valid after the match is closed. Unit list, missions and players are walked in
    // their own order, which makes two snapshots comparable entry by entry.
    MatchState state() const
    {
        MatchState result;
        result.levelId = scene->getLevelId();
        result.gameMode = scene->getGameMode();
        result.faction = scene->getStartSettings().faction;
        for (unsigned int i = 0; i < scene->getPlayers()->count(); ++i) {
            result.names.push_back(side(static_cast<int>(i))->getName());
            result.gold.push_back(side(static_cast<int>(i))->getGold());
        }
        TurnHandler* turns = scene->getTurnHandler();
        result.currentIndex = turns->getCurrentPlayer()->getPlayerIndex();
        result.round = turns->getRound();
        result.turnCount = turns->getTurnCount();
        result.unitCounter = Unit::getCountUnitIDs();
        for (const auto& entry : Unit::getUnitList()) {
            // A null entry gets no record in units, carriers or holds, which keeps those three the
            // same length.
            if (entry.second == nullptr) {
                result.placeholders.push_back(entry.first);
                continue;
            }
            result.units.push_back(entry.second->toSerializable());
            Unit* carrier = entry.second->getTransportingUnit();
            result.carriers.push_back(carrier != nullptr ? carrier->getID() : -1);
            std::vector<int> held;
            // The cast gives null for a unit without such a component. An empty list is still
            // added below, so the index of holds keeps matching that of units.
            if (auto* hold = dynamic_cast<TransportComponent*>(entry.second->getTransportComp())) {
                for (Unit* cargo : hold->getLoadedUnits()) {
                    held.push_back(cargo->getID());
                }
            }
            result.holds.push_back(held);
        }
        result.actions = ActionRecorder::sharedInstance()->getActions().size();
        result.xp = scene->getXp();
        result.seed = Utility::getRandomSeed();
        result.medalXp = MissionManager::sharedInstance()->getMedalXPOverride();
        for (const auto& entry : MissionManager::sharedInstance()->getMissions()) {
            ScriptMission* m = entry.second;
            result.missions.emplace_back(m->getId(), m->getStatus(), m->getProgress(), m->getXp(), m->getIsPrimary(),
                                         m->getMissionString(false));
        }
        return result;
    }

    static void expectSame(const MatchState& a, const MatchState& b)
    {
        EXPECT_EQ(a.levelId, b.levelId);
        EXPECT_EQ(a.gameMode, b.gameMode);
        EXPECT_EQ(a.faction, b.faction);
        EXPECT_EQ(a.names, b.names);
        EXPECT_EQ(a.gold, b.gold);
        EXPECT_EQ(a.currentIndex, b.currentIndex);
        EXPECT_EQ(a.round, b.round);
        EXPECT_EQ(a.turnCount, b.turnCount);
        EXPECT_EQ(a.unitCounter, b.unitCounter);
        EXPECT_EQ(a.placeholders, b.placeholders);
        EXPECT_EQ(a.carriers, b.carriers);
        EXPECT_EQ(a.holds, b.holds);
        EXPECT_EQ(a.actions, b.actions);
        EXPECT_EQ(a.xp, b.xp);
        EXPECT_EQ(a.seed, b.seed);
        EXPECT_EQ(a.medalXp, b.medalXp);
        EXPECT_EQ(a.missions, b.missions);
        // An ASSERT, because the loop indexes both lists by the same number; with different sizes
        // it would read past the shorter one. It leaves this helper but not the test that called
        // it.
        ASSERT_EQ(a.units.size(), b.units.size());
        for (size_t i = 0; i < a.units.size(); ++i) {
            const SerializableUnit& x = a.units[i];
            const SerializableUnit& y = b.units[i];
            EXPECT_EQ(x.unitId, y.unitId);
            EXPECT_EQ(x.templateId, y.templateId);
            EXPECT_EQ(x.playerIndex, y.playerIndex);
            // The unit id is printed with the mismatch, since the loop index would not tell which
            // unit differs.
            EXPECT_EQ(x.health, y.health) << x.unitId;
            EXPECT_EQ(x.fuel, y.fuel) << x.unitId;
            EXPECT_EQ(x.ammunition, y.ammunition) << x.unitId;
            EXPECT_EQ(x.carrierId, y.carrierId) << x.unitId;
            EXPECT_EQ(x.column, y.column) << x.unitId;
            EXPECT_EQ(x.row, y.row) << x.unitId;
            EXPECT_EQ(x.actionPoints, y.actionPoints) << x.unitId;
            EXPECT_EQ(x.killedUnits, y.killedUnits) << x.unitId;
            EXPECT_EQ(x.squadId, y.squadId) << x.unitId;
            EXPECT_EQ(x.attackableByAI, y.attackableByAI) << x.unitId;
        }
    }

    // A pass-and-play match in its second turn, with a wounded tank, a destroyed base and gold spent.
    void playSomeTurns()
    {
        // Gives most of the saved fields a value a fresh match would hardly have, so that a field
        // the save drops shows up as a difference. The pass-and-play hand-over needs both steps,
        // ending the first side's turn and pressing play for the second.
        writeTwoSideLevel();
        start(GameScene::createWithLevelId(
            test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN, 500), nullptr, false));
        frames(2);
        endTurn(side(0));
        pressPlay();
        Unit::getUnitByID(3)->setCurrentHealth(4);
        // Leaves id 5 in the unit list with a null unit, the placeholder the tests look for.
        UnitFactory::sharedInstance()->destroyUnit(Unit::getUnitByID(5));
        frames(2);
        side(1)->setGoldSilent(321);
        scene->setXp(17);
        Utility::setRandomSeed(424242);
        MissionManager* missions = MissionManager::sharedInstance();
        // Two missions with a gap between their ids, one primary with progress and experience, one
        // failed with an empty text, so that neither ids nor states can be rebuilt by counting.
        missions->createAndAddMission(0, true, "T_GAME_PAUSE_MENU");
        missions->getMissionById(0)->setProgress(12);
        missions->getMissionById(0)->setXp(300);
        missions->createAndAddMission(4, false, "");
        missions->getMissionById(4)->setStatus(SCRIPT_MISSION_FAILED);
        missions->setMedalXPOverride(50);
    }

    // The qualified name is needed: this member hides the inherited one that takes a path, and an
    // unqualified call would find this one alone.
    std::vector<unsigned char> savedBytes(int version) { return GameSceneTest::savedBytes(root + "/written.sav", version); }

    // Where the unit count lies in a save of version 8 of the two-side level.
    static size_t unitCountAt(const std::vector<unsigned char>& save)
    {
        // Head: version, level id, 7 bytes of settings, an empty string, prize pool and flag.
        const size_t playerCountAt = 25;
        DataInputStream* reader = DataInputStream::createWithData(save.data(), save.size(), "good.sav");
        // Steps over the head and the four bytes of the player count, 29 bytes in all, to stand on
        // the first player's record.
        for (size_t skipped = 0; skipped < playerCountAt + 4; ++skipped) {
            reader->readInt8();
        }
        // The two players are read just to move the stream past them, so their names and script
        // lists may have any length. There must be two calls, one for each side of the level.
        Player::createFromSavegame<HumanPlayer>(reader, 8);
        Player::createFromSavegame<HumanPlayer>(reader, 8);
        // The turn record follows the players.
        return save.size() - static_cast<size_t>(reader->remaining()) + 12;
    }

};

TEST_F(SaveGameTest, ASlotSaveLoadsBackTheSameMatch)
{
    playSomeTurns();
    const MatchState before = state();
    // Preconditions of the comparison: without the placeholder and the two missions, equal
    // snapshots would prove nothing about them.
    ASSERT_EQ(before.placeholders, std::vector<int>{5});
    ASSERT_EQ(before.missions.size(), 2u);
    scene->saveGame();
    const std::string writable = kite::KTFileUtils::sharedFileUtils()->getWritablePath();
    EXPECT_TRUE(fs::exists(writable + Utility::getSavegameFileName(test::kFixtureLevel, 0)));
    const std::string key = "level.save." + std::to_string(test::kFixtureLevel) + "-0";
    // The slot's entry in the user defaults holds the turn count, and stays at the default of -1
    // if the save did not write it.
    EXPECT_EQ(kite::KTUserDefault::sharedUserDefault()->getIntegerForKey(key.c_str(), -1), before.turnCount);
    EXPECT_EQ(scene->getNextSaveSpot(), 0);

    closeMatch();
    // Moves the shared seed away from the saved 424242, so that an equal seed after the load must
    // have come from the file.
    Utility::setRandomSeed(1);
    start(GameScene::createWithSavegame(test::kFixtureLevel, 0, false));
    expectSame(before, state());
    EXPECT_EQ(Utility::getApplicationContext()->getInt("game.state"), 1);
    // The destroyed base's id stays taken.
    EXPECT_EQ(Unit::getNextUnitID(), before.unitCounter + 1);
}

// One match goes through the layouts in a chain: version 7 is written from the match loaded from
// version 8, and so on down to 4. Each step is compared with the first snapshot, so a loss in one
// layout also shows in those after it.
TEST_F(SaveGameTest, EveryVersionLoadsBackWhatItsLayoutHolds)
{
    playSomeTurns();
    const MatchState before = state();
    for (int version : {8, 7, 6, 5, 4}) {
        const std::vector<unsigned char> bytes = savedBytes(version);
        // The bytes are taken before this; closing ends the match they are read from.
        closeMatch();
        start(load(bytes));
        SCOPED_TRACE(version);
        expectSame(before, state());
    }
}

TEST_F(SaveGameTest, AComputerSquadComesBackWithTheLeaderAndOrderItHad)
{
    // One computer squad of four tanks: the first leads until it is lost, then the last member.
    addSide(PLAYER_FRACTION_GERMAN, 0, 0);
    addSide(PLAYER_FRACTION_SOVIET, 4, 4);
    addUnit(3, test::kTank, 0, 0, 1);
    // Four tanks side by side, at 2 to 5, as id - 8 gives for ids 10 to 13. They name no squad,
    // and the test finds them together in squad 0.
    for (int id : {10, 11, 12, 13}) {
        addUnit(id, test::kTank, 1, id - 8, 3);
    }
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_CAMPAIGN, PLAYER_FRACTION_GERMAN, 500),
                                       nullptr, false));
    frames(2);
    auto* computer = dynamic_cast<AiPlayer*>(side(1));
    ASSERT_NE(computer, nullptr);
    // Losing the leader makes the order differ from that of the ids: 13 takes the lead, while 11
    // and 12 stay members in their old order. A load that formed the squad anew by id would give
    // 11 the lead.
    UnitFactory::sharedInstance()->destroyUnit(Unit::getUnitByID(10));
    frames(2);
    // Lists the leader's id first and then its members, who do not include the leader. Without a
    // leader the result is -1 alone. On the way it checks that each member points back to the same
    // leader.
    const auto squad = [](Unit* leader) {
        std::vector<int> ids{leader != nullptr ? leader->getID() : -1};
        auto* component = leader != nullptr ? dynamic_cast<SquadLeader*>(leader->getSquadLeaderComp()) : nullptr;
        for (Unit* member : component != nullptr ? component->getSquadMembers() : std::vector<Unit*>{}) {
            ids.push_back(member->getID());
            EXPECT_EQ(member->getSquadLeader(), leader) << member->getID();
        }
        return ids;
    };
    ASSERT_EQ(squad(computer->getSquadLeader(0)), (std::vector<int>{13, 11, 12}));

    const std::vector<unsigned char> bytes = savedBytes(8);
    closeMatch();
    start(load(bytes));
    computer = dynamic_cast<AiPlayer*>(side(1));
    ASSERT_NE(computer, nullptr);
    EXPECT_EQ(squad(computer->getSquadLeader(0)), (std::vector<int>{13, 11, 12}));
    EXPECT_EQ(Unit::getUnitByID(11)->getSquadLeaderComp(), nullptr) << "the unit that led while loading hands over";
    // Leader and members alike must have a state component after the load, or the computer side
    // could not act with them.
    for (int id : {11, 12, 13}) {
        EXPECT_NE(Unit::getUnitByID(id)->getAiStateComp(), nullptr) << id;
    }
}

// A computer unit that no squad holds (its squad let it go, as a captured base leaves the squad
// of the side that lost it) comes back in none: the load formed a squad of it, which then led
// the units bought beside it. A member whose side set it a state of its own (the mission player
// keeps units back) comes back in that state, not in its leader's.
TEST_F(SaveGameTest, ComputerUnitsComeBackInTheSquadsAndStatesTheSaveGivesThem)
{
    addSide(PLAYER_FRACTION_GERMAN, 0, 0);
    addSide(PLAYER_FRACTION_SOVIET, 4, 4);
    addUnit(3, test::kTank, 0, 0, 1);
    addUnit(10, test::kTank, 1, 2, 3);
    addUnit(11, test::kTank, 1, 3, 3);
    addUnit(20, test::kTank, 1, 4, 3);
    // Applies to the unit added last, tank 20, so it has to stay right behind that addUnit call.
    level->getUnitData().back().squadId = 1;
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_CAMPAIGN, PLAYER_FRACTION_GERMAN, 500),
                                       nullptr, false));
    frames(2);
    auto* computer = dynamic_cast<AiPlayer*>(side(1));
    ASSERT_NE(computer, nullptr);
    Unit* alone = Unit::getUnitByID(20);
    ASSERT_EQ(computer->getSquadLeader(1), alone);
    // The squad consisted of this tank alone, so letting it go leaves squad 1 without a leader.
    // The next line makes sure of that before the save is written.
    dynamic_cast<SquadLeader*>(alone->getSquadLeaderComp())->removeUnitFromSquad(alone);
    ASSERT_EQ(computer->getSquadLeader(1), nullptr);
    Unit* keptBack = Unit::getUnitByID(11);
    keptBack->setAiStateComp(AiState::createStateWithId(AiState::kPassive, keptBack, 0));
    const int leaderState = Unit::getUnitByID(10)->getAiState();
    // If the leader happened to be passive as well, the check after the load could not tell the
    // member's own state from one copied from its leader.
    ASSERT_NE(leaderState, AiState::kPassive);

    const std::vector<unsigned char> bytes = savedBytes(8);
    closeMatch();
    start(load(bytes));
    computer = dynamic_cast<AiPlayer*>(side(1));
    ASSERT_NE(computer, nullptr);
    EXPECT_EQ(computer->getSquadLeader(1), nullptr);
    alone = Unit::getUnitByID(20);
    EXPECT_EQ(alone->getSquadLeaderComp(), nullptr);
    // No squad also means no state: the tank comes back as it was saved, with neither component.
    EXPECT_EQ(alone->getAiStateComp(), nullptr);
    EXPECT_EQ(computer->getSquadLeader(0), Unit::getUnitByID(10));
    EXPECT_EQ(Unit::getUnitByID(11)->getSquadLeader(), Unit::getUnitByID(10));
    EXPECT_EQ(Unit::getUnitByID(11)->getAiState(), AiState::kPassive);
    EXPECT_EQ(Unit::getUnitByID(10)->getAiState(), leaderState);
}

// What a computer side remembers of enemies it no longer sees steers its next turns: a save keeps it.
TEST_F(SaveGameTest, TheEnemiesAComputerSideRemembersUnderTheFogComeBackWithTheSave)
{
    addSide(PLAYER_FRACTION_GERMAN, 0, 0);
    addSide(PLAYER_FRACTION_SOVIET, 4, 4);
    addUnit(3, test::kTank, 0, 0, 1);
    addUnit(10, test::kTank, 1, 2, 3);
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_CAMPAIGN, PLAYER_FRACTION_GERMAN, 500),
                                       nullptr, false));
    frames(2);
    auto* computer = dynamic_cast<AiPlayer*>(side(1));
    ASSERT_NE(computer, nullptr);
    // Last seen two tiles from where it stands now.
    computer->getAiData()->addUnitToMapAt(Unit::getUnitByID(3), 2, 1);

    const std::vector<unsigned char> bytes = savedBytes(8);
    closeMatch();
    start(load(bytes));
    computer = dynamic_cast<AiPlayer*>(side(1));
    ASSERT_NE(computer, nullptr);
    const std::vector<KnownEnemyStore> known = computer->getKnownEnemies();
    ASSERT_EQ(known.size(), 1u);
    // Unit 3 remembered at (2,1), although it stands somewhere else. The map of remembered units
    // and the list of known enemies must agree on that place.
    EXPECT_EQ(std::vector<int>({known[0].unitId, known[0].x, known[0].y}), std::vector<int>({3, 2, 1}));
    EXPECT_EQ(computer->getAiData()->getKnownUnitAt(2, 1), Unit::getUnitByID(3));
    // Memory belongs to a side: the human's list stays empty, so the entry was not given to the
    // wrong player.
    EXPECT_TRUE(side(0)->getKnownEnemies().empty());

    // A place off the map, as a handed-over save may name it, is forgotten, not used: far off, or
    // just beside the map, where the tank's fire would still reach tiles of the map.
    const int width = computer->getAiData()->getWidth();
    const int height = computer->getAiData()->getHeight();
    // The second place takes x equal to the width, the first column past the edge, which an
    // off-by-one in the bounds check would let through.
    for (const std::pair<int, int>& place : {std::make_pair(64, 64), std::make_pair(width, 1)}) {
        SCOPED_TRACE(place.first);
        // Remembered again on each pass, because the load at the end of the previous pass has
        // forgotten the place.
        computer->getAiData()->addUnitToMapAt(Unit::getUnitByID(3), 2, 1);
        std::vector<unsigned char> offMap = savedBytes(8);
        // The side's one remembered place comes before the empty squad orders and fog clearings.
        const size_t placeAt = offMap.size() - 16;
        for (size_t i = 0; i < 8; ++i) {
            const uint32_t value = static_cast<uint32_t>(i < 4 ? place.first : place.second);
            // Big-endian, highest byte first: bytes 0 to 3 hold x and bytes 4 to 7 hold y, with i
            // % 4 starting the shift at 24 again for the second number.
            offMap[placeAt + i] = static_cast<unsigned char>(value >> (24 - 8 * (i % 4)));
        }
        closeMatch();
        start(load(offMap));
        computer = dynamic_cast<AiPlayer*>(side(1));
        ASSERT_NE(computer, nullptr);
        EXPECT_TRUE(computer->getKnownEnemies().empty());
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                // Looks at the whole map, since a tank just beside it would show up as an attacker
                // of tiles near the edge and not at its own place.
                EXPECT_TRUE(computer->getAiData()->getAttackers(x, y).empty()) << x << "," << y;
            }
        }
    }
}

// An order given to a computer squad in one turn (retreat, join another squad) is carried out at
// its next pass: a save between keeps it.
TEST_F(SaveGameTest, AComputerSquadsWaitingOrderComesBackWithTheSave)
{
    addSide(PLAYER_FRACTION_GERMAN, 0, 0);
    addSide(PLAYER_FRACTION_SOVIET, 4, 4);
    addUnit(3, test::kTank, 0, 0, 1);
    addUnit(10, test::kTank, 1, 2, 3);
    addUnit(11, test::kTank, 1, 3, 3);
    // Puts tank 11 in a squad of its own, so that the order to merge with squad 1 names a squad
    // that exists.
    level->getUnitData().back().squadId = 1;
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_CAMPAIGN, PLAYER_FRACTION_GERMAN, 500),
                                       nullptr, false));
    frames(2);
    auto* computer = dynamic_cast<AiPlayer*>(side(1));
    ASSERT_NE(computer, nullptr);
    auto* squad = dynamic_cast<SquadLeader*>(computer->getSquadLeader(0)->getSquadLeaderComp());
    ASSERT_NE(squad, nullptr);
    // Both parts of an order are set together, a new state and a squad to join, so neither can be
    // saved in place of the other.
    squad->setChangeTo(AiState::kRetreat);
    squad->setMergeWith(1);

    const std::vector<unsigned char> bytes = savedBytes(8);
    closeMatch();
    start(load(bytes));
    computer = dynamic_cast<AiPlayer*>(side(1));
    ASSERT_NE(computer, nullptr);
    squad = dynamic_cast<SquadLeader*>(computer->getSquadLeader(0)->getSquadLeaderComp());
    ASSERT_NE(squad, nullptr);
    EXPECT_EQ(squad->getChangeTo(), AiState::kRetreat);
    EXPECT_EQ(squad->getMergeWith(), 1);
    auto* other = dynamic_cast<SquadLeader*>(computer->getSquadLeader(1)->getSquadLeaderComp());
    ASSERT_NE(other, nullptr);
    // -1 in both means that nothing is waiting. The second squad had no order, so the first
    // squad's must not come back on it.
    EXPECT_EQ(other->getChangeTo(), -1);
    EXPECT_EQ(other->getMergeWith(), -1);
}

// The mission script's fog clearings stay open after a load, and a fogging after it takes back
// only what they opened.
TEST_F(SaveGameTest, TheScriptsFogClearingsComeBackWithTheSave)
{
    playSomeTurns();
    HexMap* map = scene->getMap();
    // The same area is cleared twice and the other once. Clearings are counted, so the first tile
    // must come back with 2; a saved yes or no would bring back 1.
    map->setAreaHasFogOfWar(5, 0, 1, false, false);
    map->setAreaHasFogOfWar(5, 0, 1, false, false);
    map->setAreaHasFogOfWar(0, 4, 1, false, false);
    // Fetches the map on each call, because the one captured before the save is gone once the
    // match closes. The result holds four numbers: reveal count and visibility count of tile
    // (5,0), then the same two of tile (0,4).
    const auto fog = [this] {
        std::vector<int> counts;
        HexMap* shown = scene->getMap();
        for (const std::pair<int, int>& at : {std::make_pair(5, 0), std::make_pair(0, 4)}) {
            HexTile* tile = shown->getTile(at.first, at.second);
            counts.insert(counts.end(), {shown->getRevealCount(tile), tile->getVisibilityCount()});
        }
        return counts;
    };
    const std::vector<int> before = fog();
    ASSERT_EQ(before[0], 2);
    ASSERT_EQ(before[2], 1);

    const std::vector<unsigned char> bytes = savedBytes(8);
    closeMatch();
    start(load(bytes));
    frames(2);
    EXPECT_EQ(fog(), before);
    // Computes visibility afresh. The script's clearings have to be counted again here, or the
    // tiles would close at the first recalculation after a load.
    scene->getMap()->recalculateFogOfWar();
    frames(2);
    EXPECT_EQ(fog(), before);
    scene->getMap()->setAreaHasFogOfWar(0, 4, 1, true, false);
    EXPECT_EQ(scene->getMap()->getRevealCount(scene->getMap()->getTile(0, 4)), 0);
    // The visibility count falls by exactly one, the script's share; what units contribute to the
    // tile stays.
    EXPECT_EQ(scene->getMap()->getTile(0, 4)->getVisibilityCount(), before[3] - 1);
}

// A script's squad target waits in the computer's buffer for the next turn; a save between keeps it.
TEST_F(SaveGameTest, ScriptSquadTargetsWaitingForTheNextTurnComeBackWithTheSave)
{
    playSomeTurns();
    side(1)->addSquadData(0, 2, 3);
    side(1)->addSquadData(4, 1, 1);
    const std::vector<unsigned char> bytes = savedBytes(8);
    closeMatch();
    start(load(bytes));
    // The order of the targets is kept along with their squad ids and places, and the other side's
    // buffer stays empty.
    const std::vector<SquadBufferStore>& targets = side(1)->getSquadData();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(std::vector<int>({targets[0].squadId, targets[0].x, targets[0].y, targets[1].squadId}),
              std::vector<int>({0, 2, 3, 4}));
    EXPECT_TRUE(side(0)->getSquadData().empty());
}

TEST_F(SaveGameTest, ANewMatchOfAScriptedLevelStartsWithTheLevelsTriggers)
{
    // The fixture's level with a script file name and one turn-start trigger in place of none.
    std::vector<unsigned char> trigger = {0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 2, 'o', 'n'};
    for (int parameter : {1, 2, -1, -1, -1, -1}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            // Going through uint32_t makes the shift well defined for negative numbers: -1 becomes
            // four bytes of 0xff.
            trigger.push_back(static_cast<unsigned char>(static_cast<uint32_t>(parameter) >> shift));
        }
    }
    // The script and trigger bytes must be in place before the match starts, as the triggers are
    // taken over while it is made.
    useScriptedLevel("m.l", trigger);
    writeTwoSideLevel();
    start(GameScene::createWithLevelId(test::kFixtureLevel,
                                       settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN, 500), nullptr, false));
    const std::vector<LevelDataTrigger*> triggers = TriggerManager::sharedInstance()->getAllTriggers();
    ASSERT_EQ(triggers.size(), 1u);
    EXPECT_EQ(triggers[0]->type, TriggerManager::kTurnStart);
    EXPECT_EQ(triggers[0]->functionName, "on");
    EXPECT_EQ(triggers[0]->parameters[1], 2);
    EXPECT_EQ(TriggerManager::sharedInstance()->getLevelId(), test::kFixtureLevel);
}

TEST_F(SaveGameTest, TheMatchTriggersComeBackWithTheSave)
{
    playSomeTurns();
    TriggerManager* triggers = TriggerManager::sharedInstance();
    // The two triggers differ in each flag, so swapped flags would be noticed: the first stops the
    // unit and does not fire in a replay, the second the other way round. The 4 is the fifth
    // parameter, read back below as parameters[4].
    triggers->addScriptTrigger(new LevelDataTrigger(0, 2, 3, -1, -1, 4, -1, "onEnter", "enter", false, true));
    triggers->addScriptTrigger(new LevelDataTrigger(15, 1, -1, -1, -1, -1, -1, "onAttack", "", true, false));
    // The level has no script: a save may name only functions its level data names.
    for (const char* function : {"onEnter", "onAttack"}) {
        // These entries only make the two names known to the level. They are of the turn-end type,
        // and the loaded list must still have two triggers and not four.
        level->getTriggerData().emplace_back(TriggerManager::kTurnEnd, -1, -1, -1, -1, -1, -1, function, "", false,
                                             false);
    }
    const std::vector<unsigned char> bytes = savedBytes(8);
    closeMatch();
    start(load(bytes));
    const std::vector<LevelDataTrigger*> loaded = TriggerManager::sharedInstance()->getAllTriggers();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0]->functionName, "onEnter");
    EXPECT_EQ(loaded[0]->triggerName, "enter");
    EXPECT_EQ(loaded[0]->parameters[4], 4);
    EXPECT_TRUE(loaded[0]->stopsUnit);
    EXPECT_EQ(loaded[1]->type, 15);
    EXPECT_TRUE(loaded[1]->firesDuringReplay);
    // The next match starts without them.
    closeMatch();
    // The trigger manager outlives the match, so closing has to empty it.
    EXPECT_TRUE(TriggerManager::sharedInstance()->getAllTriggers().empty());
}

TEST_F(SaveGameTest, CorruptSavesFailCleanly)
{
    playSomeTurns();
    const std::vector<unsigned char> good = savedBytes(8);
    const size_t playerCountAt = 25;
    const size_t unitCountAt = SaveGameTest::unitCountAt(good);
    // The unit count and the id counter, four bytes each, stand before the first unit. In the
    // record itself the id comes first, the type at +4 and the owner at +5.
    const size_t firstUnitAt = unitCountAt + 8;
    // The save ends with the computer squads, each side's waiting squad targets, each side's
    // remembered enemies, the squads' waiting orders and the script's fog clearings: here none,
    // their counts alone.
    const size_t revealsAt = good.size() - 4;
    const size_t ordersAt = revealsAt - 4;
    const size_t knownAt = ordersAt - 8;
    const size_t targetsAt = knownAt - 8;
    const size_t squadsAt = targetsAt - 4;
    closeMatch();

    // Overwrites bytes in a copy and keeps the length, so whatever follows a changed count is
    // still there to be misread. The other helper, cut, shortens the save instead.
    auto patched = [&](size_t at, std::vector<unsigned char> with) {
        std::vector<unsigned char> bytes = good;
        std::copy(with.begin(), with.end(), bytes.begin() + static_cast<long>(at));
        return bytes;
    };
    auto cut = [&](size_t size) { return std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(size)); };
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // The cases follow the order of the file: head, players, turn record, units, then the trailing
    // sections. Counts are tried as zero, huge and negative; a negative one must not pass as
    // small, nor turn into a huge size.
    std::vector<Case> cases = {
        {"empty", {}},
        {"version 9", patched(0, {0, 0, 0, 9})},
        {"version 0", patched(0, {0, 0, 0, 0})},
        {"unknown level", patched(4, {0, 0, 0x10, 0})},
        {"game mode 5", patched(8, {5})},
        {"no players", patched(playerCountAt, {0, 0, 0, 0})},
        {"huge player count", patched(playerCountAt, {0x7f, 0xff, 0xff, 0xff})},
        {"turn of player 7", patched(unitCountAt - 12, {0, 0, 0, 7})},
        {"huge unit count", patched(unitCountAt, {0x7f, 0xff, 0xff, 0xff})},
        {"negative unit count", patched(unitCountAt, {0xff, 0xff, 0xff, 0xff})},
        {"unit id above the counter", patched(firstUnitAt, {0, 0, 0x7f, 0})},
        {"unknown unit type", patched(firstUnitAt + 4, {0x70})},
        {"owner 9", patched(firstUnitAt + 5, {9})},
        {"cut in the head", cut(10)},
        {"cut in the players", cut(playerCountAt + 20)},
        {"cut in the units", cut(firstUnitAt + 30)},
        {"cut before the random state", cut(squadsAt - 4)},
        {"cut in the squads", cut(squadsAt + 2)},
        {"a squad past the end", patched(squadsAt, {0, 0, 0, 1})},
        {"squad targets past the end", patched(targetsAt + 4, {0, 0, 0, 2})},
        {"a negative squad target count", patched(targetsAt, {0xff, 0xff, 0xff, 0xff})},
    };
    std::vector<unsigned char> missingLeader = patched(squadsAt, {0, 0, 0, 1});
    missingLeader.insert(missingLeader.end(), {0, 0, 0, 99, 0, 0, 0, 0});
    cases.push_back({"a squad led by a unit that is not there", missingLeader});
    cases.push_back({"remembered enemies past the end", patched(knownAt + 4, {0, 0, 0, 1})});
    std::vector<unsigned char> strangerRemembered = patched(knownAt + 4, {0, 0, 0, 1});
    strangerRemembered.insert(strangerRemembered.end(), {0, 0, 0, 99, 0, 0, 0, 1, 0, 0, 0, 1});
    cases.push_back({"a remembered enemy that is not there", strangerRemembered});
    cases.push_back({"squad orders past the end", patched(ordersAt, {0, 0, 0, 1})});
    std::vector<unsigned char> order = patched(ordersAt, {0, 0, 0, 1});
    // An order is a unit id, a state and a squad to join. It is inserted before the last four
    // bytes, so that it follows its count and the clearings' count still closes the file. State 12
    // is the one wrong value here.
    order.insert(order.end() - 4, {0, 0, 0, 3, 0, 0, 0, 12, 0xff, 0xff, 0xff, 0xff});
    cases.push_back({"an order to an unknown state", order});
    order = patched(ordersAt, {0, 0, 0, 1});
    // Here the state is one the previous case did not object to, and the unit id 99 is wrong.
    order.insert(order.end() - 4, {0, 0, 0, 99, 0, 0, 0, 3, 0xff, 0xff, 0xff, 0xff});
    cases.push_back({"an order to a squad of a unit that is not there", order});
    order = patched(ordersAt, {0, 0, 0, 1});
    // Unit 3 exists, but leads no squad that could carry the order out.
    order.insert(order.end() - 4, {0, 0, 0, 3, 0, 0, 0, 3, 0xff, 0xff, 0xff, 0xff});
    cases.push_back({"an order to a unit that leads no squad", order});
    cases.push_back({"fog clearings past the end", patched(revealsAt, {0, 0, 0, 1})});
    std::vector<unsigned char> clearing = patched(revealsAt, {0, 0, 0, 1});
    // Clearings are the last section, so their record goes at the very end: x, y and how often the
    // tile was cleared. Column 6 is the first outside the map.
    clearing.insert(clearing.end(), {0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 1});
    cases.push_back({"a fog clearing beside the map", clearing});
    clearing = patched(revealsAt, {0, 0, 0, 1});
    clearing.insert(clearing.end(), {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0});
    cases.push_back({"a fog clearing of no count", clearing});
    for (const Case& c : cases) {
        EXPECT_EQ(load(c.bytes), nullptr) << c.name;
        // Closes the pool that holds the objects the refused load made and opens a new one, so one
        // case's leftovers are gone before the next load.
        kite::KTPoolManager::sharedPoolManager()->pop();
        kite::KTPoolManager::sharedPoolManager()->push();
    }
    // The untouched bytes still load.
    start(load(good));
}

// The whole save is read before anything of the match is made: a save that fails late, in its
// units, leaves no map, sides or context keys of a match that never was.
TEST_F(SaveGameTest, ASaveWithACorruptUnitSectionMakesNothingOfTheMatch)
{
    playSomeTurns();
    const std::vector<unsigned char> good = savedBytes(8);
    closeMatch();
    std::vector<unsigned char> bytes = good;
    // The first unit's side.
    bytes[unitCountAt(good) + 8 + 5] = 9;
    // Makes sure no map is left from the closed match; otherwise the same check after the load
    // would say nothing about the load.
    ASSERT_EQ(HexMap::currentMap, nullptr);

    EXPECT_EQ(load(bytes), nullptr);
    Context* context = Utility::getApplicationContext();
    // Sides, game mode, map, units and script manager are checked separately, as each is made at
    // its own step of starting a match.
    EXPECT_EQ(context->get("player.list"), nullptr) << "no sides were made";
    EXPECT_EQ(context->getContextForKey("game.mode"), nullptr);
    EXPECT_EQ(HexMap::currentMap, nullptr) << "no map was made";
    EXPECT_TRUE(Unit::getUnitList().empty());
    EXPECT_EQ(ScriptManager::sharedInstance(), nullptr);
    kite::KTPoolManager::sharedPoolManager()->pop();
    kite::KTPoolManager::sharedPoolManager()->push();
    start(load(good));
}

// A cloud bundle's level saves replace the local ones only when each of them would load as
// the level its name gives.
TEST_F(SaveGameTest, ACloudBundleWithASaveThatWouldNotLoadIsRefusedAndTheLocalSaveStays)
{
    playSomeTurns();
    const std::vector<unsigned char> good = savedBytes(8);
    closeMatch();
    std::vector<unsigned char> corrupt = good;
    corrupt[unitCountAt(good) + 8 + 5] = 9;
    const std::string name = "level" + std::to_string(test::kFixtureLevel) + "-0.sav";
    // Packs one save the way a cloud download delivers it: a few header characters, then a
    // container with a single named entry. The name is passed separately from the bytes, so a good
    // save can be offered under another level's name.
    auto bundle = [](const std::string& file, const std::vector<unsigned char>& save) {
        CloudDataContainer container;
        container.count = 1;
        container.entries.emplace_back(file, std::vector<char>(save.begin(), save.end()));
        qvutil::KTDataOutputStreamBuffer* stream = qvutil::KTDataOutputStreamBuffer::create();
        for (char c : std::string("#head")) {
            stream->writeChar(c);
        }
        container.write(stream);
        return qvutil::KTData::create(stream->getBufferSize(), const_cast<char*>(stream->getBuffer()), true);
    };
    const std::string path = kite::KTFileUtils::sharedFileUtils()->getWritablePath() + name;
    // Plain text and no save at all, so any write to the file would be seen in the comparison.
    const std::string local = "the local save";
    std::ofstream(path, std::ios::binary) << local;
    auto localSave = [&] {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    };

    // A copy of the list, pointers included, taken before the first check, to be compared with the
    // list afterwards.
    const std::map<int, Unit*> units = Unit::getUnitList();
    EXPECT_FALSE(SavegameBundle::downloadSavegame(bundle(name, corrupt)));
    EXPECT_EQ(localSave(), local);
    EXPECT_EQ(Unit::getUnitList(), units) << "checking a save makes no units";
    const std::string other = "level" + std::to_string(test::kFixtureLevel + 1) + "-0.sav";
    // The bytes are intact, but the level id inside them differs from the one in the file name. No
    // file may appear under that name either.
    EXPECT_FALSE(SavegameBundle::downloadSavegame(bundle(other, good))) << "a save of another level";
    EXPECT_FALSE(fs::exists(kite::KTFileUtils::sharedFileUtils()->getWritablePath() + other));
    // The same corrupt save handed straight to the unpacking step, without the bundle around it,
    // must be refused too and leave the local file alone.
    EXPECT_FALSE(SavegameBundle::unpackSavegame(reinterpret_cast<const char*>(corrupt.data()),
                                                static_cast<int>(corrupt.size()), name, false));
    EXPECT_EQ(localSave(), local);

    EXPECT_TRUE(SavegameBundle::downloadSavegame(bundle(name, good)));
    EXPECT_EQ(localSave(), std::string(good.begin(), good.end()));
    // Loads slot 0 from the file the download has just written, so the accepted save is proved by
    // playing it.
    start(GameScene::createWithSavegame(test::kFixtureLevel, 0, false));
}

// The unit records are checked against each other before the first unit is made. A carried unit
// without a side was held by nothing off the map and freed while the unit list still named it.
TEST_F(SaveGameTest, UnitRecordsThatContradictEachOtherFailTheLoad)
{
    playSomeTurns();
    const std::vector<unsigned char> good = savedBytes(8);
    closeMatch();
    const size_t countAt = unitCountAt(good);
    // Reads the unit section alone, from its count onwards. The records can then be changed as
    // objects and written back, with no byte offsets for the single fields.
    DataInputStream* in = DataInputStream::createWithData(good.data() + countAt, good.size() - countAt, "units.sav");
    const int count = in->readInt32();
    const int counter = in->readInt32();
    std::vector<SerializableUnit> records(static_cast<size_t>(count));
    for (SerializableUnit& record : records) {
        ASSERT_TRUE(record.read(in, 8));
    }
    // The stream began at the count and runs to the end of the save, so what remains is the length
    // of everything behind the units.
    const size_t tailAt = good.size() - static_cast<size_t>(in->remaining());
    // Returns an index, not an iterator or pointer, because the cases change copies of the list,
    // where only the position still fits. A search that finds nothing returns the size of the
    // list.
    auto find = [&](const std::function<bool(const SerializableUnit&)>& test) {
        auto found = std::find_if(records.begin(), records.end(), test);
        EXPECT_NE(found, records.end());
        return static_cast<size_t>(found - records.begin());
    };
    const size_t carrier = find([](const SerializableUnit& r) { return r.templateId == test::kTruck; });
    // A health of -1 marks the record of a destroyed unit, whose id is kept without a unit.
    const size_t placeholder = find([](const SerializableUnit& r) { return r.health == -1; });
    const size_t tank = find([](const SerializableUnit& r) { return r.unitId == 3; });
    // Must come before the search for the cargo, whose condition reads records[carrier].
    ASSERT_LT(std::max({carrier, placeholder, tank}), records.size());
    // The unit the level loads into the truck.
    const size_t cargo = find([&](const SerializableUnit& r) {
        return r.health != -1 && r.carrierId == records[carrier].unitId;
    });
    ASSERT_LT(cargo, records.size());

    // Builds a whole save around a changed copy of the records: the good head up to the unit
    // count, count and counter, the records, then the good tail. The original list is untouched,
    // so the cases do not build on each other.
    auto saveWith = [&](const std::function<void(std::vector<SerializableUnit>&)>& change) {
        std::vector<SerializableUnit> units = records;
        change(units);
        const std::string path = root + "/units.sav";
        DataOutputStream* out = DataOutputStream::createWithFileName(path);
        auto copy = [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                out->writeInt8(good[i]);
            }
        };
        copy(0, countAt);
        out->writeInt32(static_cast<int>(units.size()));
        out->writeInt32(counter + 1);
        for (const SerializableUnit& unit : units) {
            unit.write(out, 8);
        }
        copy(tailAt, good.size());
        // The file is read back right below, so it has to be closed first.
        EXPECT_TRUE(out->close());
        std::ifstream file(path, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<SerializableUnit>&)> change;
    };
    // Each case breaks one rule between records that are well formed by themselves: a carried unit
    // needs a side, stands on no tile, and names a living carrier other than itself; carriers form
    // no ring; an id occurs once.
    const std::vector<Case> cases = {
        {"carried without a side", [&](auto& units) { units[cargo].playerIndex = -1; }},
        {"carried and on a tile", [&](auto& units) { units[cargo].column = 2, units[cargo].row = 2; }},
        {"carried by a gone unit", [&](auto& units) { units[cargo].carrierId = units[placeholder].unitId; }},
        {"carried by no unit", [&](auto& units) { units[cargo].carrierId = 99; }},
        {"carried by itself", [&](auto& units) { units[cargo].carrierId = units[cargo].unitId; }},
        {"carriers carrying each other", [&](auto& units) {
             units[carrier].carrierId = units[cargo].unitId;
             // The truck is taken off its tile as well. Otherwise the load would be refused for a
             // carried unit standing on a tile, and the ring would go untested.
             units[carrier].column = -1;
             units[carrier].row = -1;
         }},
        {"an id twice", [&](auto& units) { units[cargo].unitId = units[tank].unitId; }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load(saveWith(c.change)), nullptr) << c.name;
        // Not one unit may be left, though most of the records are fine: the check runs over all
        // of them before the first is made.
        EXPECT_TRUE(Unit::getUnitList().empty()) << c.name;
        kite::KTPoolManager::sharedPoolManager()->pop();
        kite::KTPoolManager::sharedPoolManager()->push();
    }
    // The records written back unchanged load, the carried unit in its carrier.
    start(load(saveWith([](auto&) {})));
    ASSERT_NE(Unit::getUnitByID(records[cargo].unitId), nullptr);
    EXPECT_EQ(Unit::getUnitByID(records[cargo].unitId)->getTransportingUnit(),
              Unit::getUnitByID(records[carrier].unitId));
}

TEST_F(SaveGameTest, AFileFromBeforeTheVersionFieldIsTakenByItsLevelId)
{
    // A first field of 9000 or more is a level id: such a level does not exist here.
    const std::vector<unsigned char> bytes = {0, 0, 0x23, 0x28, 0, 0, 0, 1};
    EXPECT_EQ(load(bytes), nullptr);
}

// The player hears that the match could not be saved, once until a save works again.
TEST_F(SaveGameTest, AFailedSlotSaveIsToldToThePlayerOnce)
{
    struct Notices : IProfileServices {
        // Hands the key back as the text, so the test can compare keys without a language table.
        std::string getLanguageString(const std::string& key) override { return key; }
        bool getActivePlayerName(std::string&) override { return false; }
        void tellPlayer(const std::string& text) override { told.push_back(text); }
        std::vector<std::string> told;
    } notices;
    // The profile now points at a local object, so the last line of the test sets the services
    // back to null.
    PlayerProfile::setServices(&notices);
    playSomeTurns();
    const std::string path =
        kite::KTFileUtils::sharedFileUtils()->getWritablePath() + Utility::getSavegameFileName(test::kFixtureLevel, 0);
    fs::remove(path);  // the turns played saved already
    // A folder of that name stands in the way of the temporary file, so the save fails before it
    // touches the real name.
    fs::create_directories(path + ".tmp");  // the temporary name cannot be created
    // Two failures in a row give one notice. The successful save further down arms it again, so
    // the third failure gives the second notice.
    scene->saveGame();
    scene->saveGame();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(notices.told, std::vector<std::string>{"T_SAVE_FAILED"});
    fs::remove(path + ".tmp");
    scene->saveGame();
    EXPECT_TRUE(fs::exists(path));
    fs::create_directories(path + ".tmp");
    scene->saveGame();
    EXPECT_EQ(notices.told, (std::vector<std::string>{"T_SAVE_FAILED", "T_SAVE_FAILED"}));
    fs::remove(path + ".tmp");
    PlayerProfile::setServices(nullptr);
}

// Online matches of the two-side level between "me" (p-me, the Germans) and "you" (p-you) through
// a service that notes what it is sent.
class OnlineTurnTest : public SaveGameTest {
protected:
    void SetUp() override
    {
        // The base goes first, as it sets up what writeTwoSideLevel and the scene need.
        SaveGameTest::SetUp();
        // The game's one module, whose shared-folder backend the test's connector stands in for.
        standIn = std::make_unique<qvtest::StandInModuleType>(
            "local", [](const std::string& module) { return new qvtest::RecordingConnector(module); });
        qvutil::MultiplayerManager::purgeInstance();
        manager = qvutil::MultiplayerManager::sharedInstance();
        manager->addDelegate(&recorder, "");
        manager->init();
        // Calls made during init are thrown away, so a test sees only those its own match causes.
        qvtest::RecordingConnector::calls().clear();
        // The send time-out reads this clock, so a test moves time by changing the member,
        // whatever the number of frames.
        TurnHandler::setClock([this] { return clock; });
        writeTwoSideLevel();
    }

    void TearDown() override
    {
        SaveGameTest::TearDown();
        TurnHandler::setClock([] { return static_cast<int64_t>(std::time(nullptr)); });
        qvutil::MultiplayerManager::purgeInstance();
        PlayerProfile::purgeInstance();
        standIn.reset();
    }

    static void signIn(const std::string& playerId)
    {
        PlayerProfile::sharedInstance()->onLogin("", qvutil::SocialGamingPlayer::createWithName(playerId, playerId, ""));
    }

    // The match as the service reports it; `active` indexes p-me, p-you.
    qvutil::TurnbasedMatch* pushMatch(int active, const std::string& data = "")
    {
        char* bytes = data.empty() ? nullptr : qvtest::bytes(data);
        // The buffer changes hands only if the callback accepts it. On a refusal it still belongs
        // to this function, which frees it; without data the pointer is null and delete[] does
        // nothing.
        if (!manager->onNativeCallback(24, "MultiplayerPlugin", {"m1", std::to_string(active), "4", "0", "p-me", "p-you"},
                                       data.size(), bytes)) {
            delete[] bytes;
        }
        // The match itself names just the participants' ids. These two calls add account and
        // display name, from which the sides get the names Anna and Boris.
        manager->onNativeCallback(25, "MultiplayerPlugin", {"m1", "me", "p-me", "Anna", ""}, 0, nullptr);
        manager->onNativeCallback(25, "MultiplayerPlugin", {"m1", "you", "p-you", "Boris", ""}, 0, nullptr);
        return manager->getMatch("m1");
    }

    // "me" starts the match, moves and ends the turn; the bytes that went out.
    std::string playFirstTurn()
    {
        signIn("me");
        start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_ONLINE, PLAYER_FRACTION_GERMAN),
                                           pushMatch(0), false));
        frames(2);
        // Changes a unit and the gold before the turn ends, so that the bytes sent differ from
        // those of an untouched match.
        Unit::getUnitByID(3)->setCurrentHealth(4);
        side(0)->setGoldSilent(321);
        endTurn(side(0));
        frames(3);
        const std::string prefix = "send m1  ";
        // Takes the first send for this match and cuts off the prefix, leaving the raw turn data.
        // An empty result means that nothing was sent; callers check for that.
        for (const std::string& call : qvtest::RecordingConnector::calls()) {
            if (call.rfind(prefix, 0) == 0) {
                return call.substr(prefix.size());
            }
        }
        return "";
    }

    static std::string matchFile() { return Utility::getTBMPSavegameFilepath("m1"); }

    qvtest::MultiplayerRecorder recorder;
    qvutil::MultiplayerManager* manager = nullptr;
    std::unique_ptr<qvtest::StandInModuleType> standIn;
    int64_t clock = 1000;
};

// Each player pays the map's stake once, when he first plays in the match, out of the purse the
// match plays with (and writes back): the opener on making the match, the other on his first turn,
// at most what his purse holds. The pot holds what was paid.
TEST_F(OnlineTurnTest, EachPlayerPaysTheStakeOnceFromThePurseTheMatchPlaysWith)
{
    const int stake = OnlineStakes::stakeOf(test::kFixtureLevel);
    // The second player's purse holds 300, so the stake must be higher for the payment to fall
    // short.
    ASSERT_GT(stake, 300);
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    profile->setGold(2000);
    signIn("me");
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_ONLINE, PLAYER_FRACTION_GERMAN),
                                       pushMatch(0), false));
    EXPECT_EQ(2000 - stake, profile->getGold());
    EXPECT_EQ(2000 - stake, side(0)->getGold());
    EXPECT_FLOAT_EQ(float(stake), scene->getPrizePool());
    endTurn(side(0));
    frames(3);
    std::string sent;
    // No break, so the last send wins, in contrast to playFirstTurn. The 9 is the length of the
    // prefix.
    for (const std::string& call : qvtest::RecordingConnector::calls()) {
        if (call.rfind("send m1  ", 0) == 0) {
            sent = call.substr(9);
        }
    }
    ASSERT_FALSE(sent.empty());
    closeMatch();

    // The other device, whose purse is short of the stake.
    profile->setGold(300);
    signIn("you");
    std::ofstream(matchFile(), std::ios::binary) << sent;
    start(GameScene::createWithTBMPSavegame(pushMatch(1, sent)));
    // The purse is emptied but does not go below zero: 300 are paid, and the pot holds the full
    // stake plus 300.
    EXPECT_EQ(0, profile->getGold());
    EXPECT_EQ(0, side(1)->getGold()) << "the match plays with the purse the stake came from";
    EXPECT_FLOAT_EQ(float(stake + 300), scene->getPrizePool());
}

TEST_F(OnlineTurnTest, ASentTurnLoadsOnTheOtherDeviceAsItWasLeft)
{
    const std::string sent = playFirstTurn();
    ASSERT_FALSE(sent.empty()) << "the ended turn went out as turn data";
    std::ifstream file(matchFile(), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()), sent)
        << "the turn data is the match file byte for byte";
    EXPECT_EQ(text(scene->getTurnHandler()->getHeadline()), "T_MULTIPLAYER_TURNDATA_SEND");
    // Taken while the send is still pending, the state in which the bytes went out. The
    // confirmation below comes later and must not be part of the comparison.
    MatchState left = state();
    EXPECT_EQ(left.names, (std::vector<std::string>{"Anna", "Boris"}));

    // Callback 8 is the service's confirmation for the match. From then on the file is no longer
    // needed, and the headline changes from sending to success.
    manager->onNativeCallback(8, "MultiplayerPlugin", {"m1"}, 0, nullptr);
    EXPECT_FALSE(fs::exists(matchFile())) << "a confirmed turn leaves no match file";
    EXPECT_EQ(text(scene->getTurnHandler()->getHeadline()), "T_MULTIPLAYER_TURNDATA_SUCCESS");
    frames(2);
    ASSERT_TRUE(scene->getTurnHandler()->isPlayButtonActive());
    closeMatch();

    // The other device: its service hands over the turn data, which becomes its match file.
    signIn("you");
    qvutil::TurnbasedMatch* received = pushMatch(1, sent);
    // The loader takes the match from its file, so the received data is written there before the
    // scene is made.
    std::ofstream(matchFile(), std::ios::binary) << sent;
    start(GameScene::createWithTBMPSavegame(received));
    MatchState loaded = state();
    // The receiving side plays with its own profile's gold.
    left.gold[1] = PlayerProfile::sharedInstance()->getGold();
    expectSame(left, loaded);
    EXPECT_EQ(side(1)->getTBMPParticipantId(), "p-you");
    EXPECT_EQ(Utility::getApplicationContext()->getString("game.tbmp.match.id"), "m1");

    // The load alone leaves the turn where the sender ended it, which is why the comparison comes
    // first. This call then passes the turn on and raises the count by one.
    scene->getTurnHandler()->onTBMPMatchLoaded();
    EXPECT_EQ(scene->getTurnHandler()->getCurrentPlayer(), side(1)) << "the stored turn was the other side's";
    EXPECT_EQ(scene->getTurnHandler()->getTurnCount(), left.turnCount + 1);
}

// The other player's turn is read as a save is: one whose round lies past the last a match counts
// is refused, and no match is made of it.
TEST_F(OnlineTurnTest, ATurnPastTheBoundsOfItsLevelIsRefused)
{
    const std::string sent = playFirstTurn();
    ASSERT_FALSE(sent.empty());
    closeMatch();
    const test::Bytes bytes(sent.begin(), sent.end());
    const test::Layout layout = test::layoutOf(bytes, true);
    // Replaces the 12 bytes of the turn record with three numbers, of which the round alone is out
    // of range, one past the last allowed.
    const test::Bytes late = test::replaced(
        bytes, layout.turn, layout.units, test::Writer().i32(1).i32(MatchLimits::kLastRound + 1).i32(1).bytes);
    const std::string turn(late.begin(), late.end());
    signIn("you");
    std::ofstream(matchFile(), std::ios::binary) << turn;
    EXPECT_EQ(GameScene::createWithTBMPSavegame(pushMatch(1, turn)), nullptr);
    EXPECT_TRUE(Unit::getUnitList().empty());
    kite::KTPoolManager::sharedPoolManager()->pop();
    kite::KTPoolManager::sharedPoolManager()->push();

    // The untouched turn goes into the same file and loads, so the refusal was due to the round.
    std::ofstream(matchFile(), std::ios::binary) << sent;
    start(GameScene::createWithTBMPSavegame(pushMatch(1, sent)));
}

TEST_F(OnlineTurnTest, OnlyAConfirmedTurnLetsTheMatchFileGo)
{
    struct Case {
        const char* name;
        std::function<void()> answer;
        bool fileKept;
        const char* headline;
    };
    // Four answers to a pending send. A confirmation for this match deletes the file. One for
    // another match changes nothing, and a failure keeps the file with the sending headline. A
    // time-out moves the headline on to success but still keeps the file.
    const Case cases[] = {
        {"confirmed", [this] { manager->onNativeCallback(8, "MultiplayerPlugin", {"m1"}, 0, nullptr); }, false,
         "T_MULTIPLAYER_TURNDATA_SUCCESS"},
        {"confirmed for another match", [this] {
             // The second match must be known to the manager before its confirmation can be
             // delivered, so it is reported first.
             manager->onNativeCallback(24, "MultiplayerPlugin", {"m2", "0", "4", "0", "p-me", "p-you"}, 0, nullptr);
             manager->onNativeCallback(8, "MultiplayerPlugin", {"m2"}, 0, nullptr);
         }, true, "T_MULTIPLAYER_TURNDATA_SEND"},
        {"timed out", [this] {
             // Moves the clock to exactly the time-out; the frames after it give the turn handler
             // the chance to look at the clock.
             clock += TurnHandler::kSendTimeoutSeconds;
             frames(70);
         }, true, "T_MULTIPLAYER_TURNDATA_SUCCESS"},
        {"failed", [this] { manager->onNativeCallback(9, "MultiplayerPlugin", {"m1"}, 0, nullptr); }, true,
         "T_MULTIPLAYER_TURNDATA_SEND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(playFirstTurn().empty());
        // As many frames as in the time-out case, but with the clock standing still, so it is the
        // clock and not the frames that ends the wait.
        frames(70);
        EXPECT_TRUE(scene->getTurnHandler()->isSendPending()) << "no answer yet, no time out yet";
        c.answer();
        EXPECT_EQ(fs::exists(matchFile()), c.fileKept);
        EXPECT_EQ(text(scene->getTurnHandler()->getHeadline()), c.headline);
        closeMatch();
        fs::remove(matchFile());
        // Without this, playFirstTurn would find the send of the previous case first and return
        // its bytes.
        qvtest::RecordingConnector::calls().clear();
        Unit::resetUnitList();
    }
}

// An online game over zooms out for three seconds before the end screen; leaving meanwhile ends
// the zoom with the match, so the rule handler neither stays scheduled nor hears the next match.
TEST_F(OnlineTurnTest, LeavingDuringTheGameOverDelayLeavesNoRuleHandlerBehind)
{
    signIn("me");
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_ONLINE, PLAYER_FRACTION_GERMAN),
                                       pushMatch(0), false));
    frames(2);
    MPDestroyAllHandler* handler = scene->getDestroyAllHandler();
    ASSERT_NE(handler, nullptr);
    // The test's own reference keeps the handler alive after the match is gone, so its count can
    // still be read. A count of exactly 1 then means that neither scheduler, dispatcher nor scene
    // holds on to it.
    handler->retain();
    handler->triggerGameOver(side(0));
    // Long enough for the delay to be running, and short enough that the end screen has not come
    // yet when the match is left.
    frames(30);
    leaveMatch();
    EXPECT_EQ(handler->retainCount(), 1u) << "nothing of the match holds its rule handler";
    handler->release();
    frames(8);
    fs::remove(matchFile());
}

// The game over blocks the interface until its end screen; a player who leaves before that
// takes the block along, so neither a later scene nor the next match starts blocked.
TEST_F(OnlineTurnTest, LeavingDuringTheGameOverDelayLeavesTheInterfaceUnblocked)
{
    signIn("me");
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_ONLINE, PLAYER_FRACTION_GERMAN),
                                       pushMatch(0), false));
    frames(2);
    // The block is a count and not a flag, so the test compares with the value before the game
    // over instead of with zero.
    const int before = Utility::getUIBlockCount();
    scene->getDestroyAllHandler()->triggerGameOver(side(0));
    EXPECT_EQ(Utility::getUIBlockCount(), before + 1);
    frames(30);
    leaveMatch();
    EXPECT_FALSE(Utility::isUIBlocked());
    // What a match suspended on leaving the stage comes back when a match enters it.
    Utility::resumeUiBlock();
    EXPECT_EQ(Utility::getUIBlockCount(), before);
    frames(8);
    fs::remove(matchFile());
}

TEST_F(OnlineTurnTest, AnOnlineGameOverFinishesTheMatchWithItsStateAndTheResults)
{
    struct Case {
        const char* name;
        int winner;
        const char* winningParticipant;
        const char* results;
    };
    // The winner scores 3 and the loser 1, and a draw gives 2 to each. The winner is listed first,
    // so the order of the results changes with the outcome.
    const Case cases[] = {
        {"I win", 0, "p-me", " p-me=3 p-you=1"},
        {"you win", 1, "p-you", " p-you=3 p-me=1"},
        {"a draw", -1, "", " p-me=2 p-you=2"},
    };
    AppServices::install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn("me");
        start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_ONLINE, PLAYER_FRACTION_GERMAN),
                                           pushMatch(0), false));
        frames(2);
        // Clears what the start of the match sent, so the list checked below holds the calls of
        // the game over.
        qvtest::RecordingConnector::calls().clear();
        // A draw is announced with a null player, which leaves the winning participant's id empty.
        Player* winner = c.winner >= 0 ? side(c.winner) : nullptr;
        GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventGameOver, 1, 0, winner));
        EXPECT_EQ(scene->getWinningParticipantID(), c.winningParticipant);
        std::ifstream file(matchFile(), std::ios::binary);
        const std::string state((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(state.empty()) << "the ended match is saved";
        std::vector<std::string> finished;
        for (const std::string& call : qvtest::RecordingConnector::calls()) {
            if (call.rfind("finish", 0) == 0) {
                finished.push_back(call);
            }
        }
        // Exactly one finish call, carrying the bytes of the saved match file followed by the
        // results. A second call, or a state taken at another moment, would fail the comparison.
        EXPECT_EQ(finished, (std::vector<std::string>{"finish m1 " + state + c.results}));
        closeMatch();
        fs::remove(matchFile());
    }
    AppServices::uninstall();
}

// The sniper the other side spotted in its turn stays uncovered and spotted through a save, the
// one on turn stays camouflaged, and resuming adds nothing to the turn's recording.
TEST_F(SaveGameTest, CamouflageComesBackAsSavedAndResumingRecordsNothing)
{
    writeSniperLevel();
    start(GameScene::createWithLevelId(test::kFixtureLevel,
                                       settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN, 500), nullptr, false));
    frames(2);
    endTurn(side(0));
    pressPlay();
    // Unit 7 comes closer in two single steps, which gives two recorded actions and uncovers the
    // sniper of the side not on turn.
    stepTo(Unit::getUnitByID(7), 3, 1);
    stepTo(Unit::getUnitByID(7), 2, 1);
    frames(2);
    // Both are preconditions: a sniper still hidden, or another number of actions, would make the
    // checks after the load meaningless.
    ASSERT_FALSE(Unit::getUnitByID(3)->getIsCamouflaged());
    ASSERT_EQ(ActionRecorder::sharedInstance()->getActions().size(), 2u);
    const std::vector<unsigned char> bytes = savedBytes(scene->getSaveVersion());
    closeMatch();
    start(load(bytes));
    // Gives the resumed match time to place its units and work out visibility, when an unwanted
    // action could be recorded or a sniper spotted anew.
    frames(4);
    Unit* german = Unit::getUnitByID(3);
    Unit* soviet = Unit::getUnitByID(7);
    EXPECT_FALSE(german->getIsCamouflaged());
    // Spotted by the side with index 1 and by nobody else. The list is saved along with the
    // camouflage, and the sniper on turn comes back with an empty one.
    EXPECT_EQ(german->getSpottedByPlayers(), std::vector<int>{1});
    EXPECT_TRUE(soviet->getIsCamouflaged());
    EXPECT_TRUE(soviet->getSpottedByPlayers().empty());
    std::vector<int> types;
    for (const RecordActionData& action : ActionRecorder::sharedInstance()->getActions()) {
        types.push_back(action.type);
    }
    // The same two move steps as before the save. The types are compared as well as the number, so
    // an action added while resuming would show.
    EXPECT_EQ(types, std::vector<int>(2, RecordActionData::kMoveStep));
}

} // namespace
} // namespace ashvale
