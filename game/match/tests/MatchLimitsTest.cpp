#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/KTFileUtils.h"
#include "game/cloud/SavegameBundle.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/Utility.h"
#include "game/match/ActionRecorder.h"
#include "game/match/HumanPlayer.h"
#include "game/model/MatchLimits.h"
#include "game/match/SavegameCheck.h"
#include "game/match/TurnHandler.h"
#include "game/match/tests/GameSceneFixture.h"
#include "game/match/tests/SaveLayout.h"
#include "game/script/MissionManager.h"
#include "game/script/TriggerManager.h"
#include "game/model/SerializableUnit.h"

namespace ashvale {
namespace {

using test::Bytes;
using test::Layout;
using test::Writer;

class MatchLimitsTest : public test::SavingGameSceneTest {
protected:
    // Every type of the fixture's table costs 200 gold and drops less: the table of a game.
    static void priceUnits()
    {
        for (int type = 0; type < sUnitDataSize; ++type) {
            sUnitData[type].cost = 200;
        }
        sUnitData[test::kTank].goldDropMax = 40;
        sUnitData[test::kBase].goldDropMax = 150;
        sUnitData[test::kInfantry].goldDropMax = 30;
    }

    // A pass-and-play match of the two-side level in its second turn, with a level trigger that
    // a save may name.
    void startMatch()
    {
        priceUnits();
        writeTwoSideLevel();
        level->getTriggerData().emplace_back(TriggerManager::kTurnStart, 0, -1, -1, -1, -1, -1, "onTurnStart", "",
                                             false, false);
        start(GameScene::createWithLevelId(
            test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN, 500), nullptr, false));
        frames(2);
        endTurn(side(0));
        pressPlay();
    }

    Bytes saved() { return savedBytes(root + "/written.sav", SavegameCheck::kSaveVersion); }

    // The save with side `index`'s record written again after `change`.
    Bytes withSide(const Bytes& save, const Layout& layout, size_t index, const std::function<void(Player*)>& change)
    {
        DataInputStream* in =
            DataInputStream::createWithData(save.data() + layout.sides[index], save.size() - layout.sides[index], "s");
        Player* player = Player::createFromSavegame<HumanPlayer>(in, 8);
        EXPECT_NE(player, nullptr);
        const size_t end = save.size() - static_cast<size_t>(in->remaining());
        change(player);
        const std::string path = root + "/side.bin";
        DataOutputStream* out = DataOutputStream::createWithFileName(path);
        player->write(out, 8);
        EXPECT_TRUE(out->close());
        std::ifstream file(path, std::ios::binary);
        return test::replaced(save, layout.sides[index], end, Bytes(std::istreambuf_iterator<char>(file), {}));
    }

    // The save with a turn record of its own.
    static Bytes withTurn(const Bytes& save, const Layout& layout, int side, int round, int turnCount)
    {
        return test::replaced(save, layout.turn, layout.units, Writer().i32(side).i32(round).i32(turnCount).bytes);
    }

    // One trigger record of version 2 on: the side-0 turn start calling `function`.
    static void turnStartTrigger(Writer& out, const std::string& function)
    {
        out.i32(TriggerManager::kTurnStart).i32(0);
        for (int i = 0; i < 5; ++i) {
            out.i32(-1);
        }
        out.text(function).text("").i32(0).i32(0);
    }

    // Unit records of the compact layout as the units section holds them: `count` records of the
    // ids 1 to `count` under the counter `count`, each a tank of side 0 on the tile `place` gives,
    // or a placeholder; with `section` false the records alone, behind their count.
    Bytes unitRecords(int count, bool standing, bool section, const std::function<int(int)>& place = nullptr)
    {
        const std::string path = root + "/units.bin";
        DataOutputStream* out = DataOutputStream::createWithFileName(path);
        out->writeInt32(count);
        if (section) {
            out->writeInt32(count);
        }
        for (int id = 1; id <= count; ++id) {
            SerializableUnit unit;
            unit.unitId = section ? id : 3;
            unit.templateId = test::kTank;
            unit.health = standing ? 10 : -1;
            unit.carrierId = -1;
            const int tile = place ? place(id) : 7;
            unit.column = tile % test::kMapWidth;
            unit.row = tile / test::kMapWidth % test::kMapHeight;
            unit.write(out, 8);
        }
        EXPECT_TRUE(out->close());
        std::ifstream file(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(file), {});
    }

    void expectRefused(const std::vector<std::pair<std::string, Bytes>>& cases)
    {
        for (const auto& entry : cases) {
            const std::string bytes(reinterpret_cast<const char*>(entry.second.data()), entry.second.size());
            EXPECT_FALSE(SavegameCheck::check(bytes, entry.first, false)) << entry.first;
            EXPECT_EQ(load(entry.second), nullptr) << entry.first;
            EXPECT_TRUE(Unit::getUnitList().empty()) << entry.first;
            kite::KTPoolManager::sharedPoolManager()->pop();
            kite::KTPoolManager::sharedPoolManager()->push();
        }
    }

};

// Each case holds a list far past its bound or a number no match reaches: it is refused whole,
// with nothing of the match made. The long lists are long enough that reading them record by
// record, or deleting them one by one, would take far longer than the suite allows.
TEST_F(MatchLimitsTest, ASaveHoldingMoreThanAMatchOfItsLevelIsRefused)
{
    startMatch();
    const Bytes good = saved();
    const Layout layout = test::layoutOf(good);
    const MatchLimits limits(*level, GAME_MODE_PASS_AND_PLAY);
    // The case holds 500,000 triggers; the other lists 200,000 records, where a pass per
    // record over the others would take minutes.
    const int many = 500000;
    const int longList = 200000;
    closeMatch();
    auto at = [&](size_t from, size_t to, const Writer& with) { return test::replaced(good, from, to, with.bytes); };
    auto trigger = [](const std::string& function) {
        return [function](Writer& out) { turnStartTrigger(out, function); };
    };
    // A recorded turn of the side: moves of unit 3 and snapshots of it.
    auto recording = [&](int side, int actions, int kind, int snapshots) {
        Writer out;
        out.i32(side).repeat(actions, [kind](Writer& w) {
            w.i32(kind).i32(3).i32(-1).i32(0).i32(1).i32(1).i32(0).i32(0);
        });
        out.i32(0).i32(0).i32(0);
        const Bytes units = unitRecords(snapshots, true, false);
        out.bytes.insert(out.bytes.end(), units.begin(), units.end());
        return out;
    };
    const int lastTurn = 2 * (MatchLimits::kLastRound + 1) - 1;

    std::vector<std::pair<std::string, Bytes>> cases = {
        {"500,000 copies of the level's turn-start trigger",
         at(layout.triggers, layout.recording, Writer().repeat(many, trigger("onTurnStart")))},
        {"one trigger more than the level's bound",
         at(layout.triggers, layout.recording, Writer().repeat(limits.triggers + 1, trigger("onTurnStart")))},
        {"a trigger that calls no function", at(layout.triggers, layout.recording, Writer().repeat(1, trigger("")))},
        {"round 2^31-1", withTurn(good, layout, 1, INT_MAX, 3)},
        {"round 2^31-1001", withTurn(good, layout, 1, INT_MAX - 1000, 3)},
        {"a round past the last", withTurn(good, layout, 1, MatchLimits::kLastRound + 1, 3)},
        {"round -1", withTurn(good, layout, 1, -1, 3)},
        {"turn 2^31-1", withTurn(good, layout, 1, 1, INT_MAX)},
        {"a turn past the last", withTurn(good, layout, 1, 1, lastTurn + 1)},
        {"turn -1", withTurn(good, layout, 1, 1, -1)},
        {"2,000,000,000 gold", withSide(good, layout, 1, [](Player* p) { p->setGoldSilent(2000000000); })},
        {"-2^31 gold", withSide(good, layout, 1, [](Player* p) { p->setGoldSilent(INT_MIN); })},
        {"gold and local gold together past the bound", withSide(good, layout, 0, [&](Player* p) {
             p->setGoldSilent(limits.gold / 2 + 1);
             p->setLocalGold(limits.gold / 2 + 1);
         })},
        {"negative local gold", withSide(good, layout, 0, [](Player* p) { p->setLocalGold(-1); })},
        {"units made past the bound", at(layout.units, layout.missions, [&] {
             Writer out;
             out.i32(0).i32(limits.unitsMade + 1);
             return out;
         }())},
        {"200,000 unit records", at(layout.units, layout.missions, Writer{unitRecords(longList, false, true)})},
        {"more units standing than the map holds",
         at(layout.units, layout.missions,
            Writer{unitRecords(limits.unitsAtOnce + 1, true, true, [](int id) { return id; })})},
        {"200,000 recorded actions", at(layout.recording, layout.squads, recording(0, longList, 0, 0))},
        {"one recorded action more than a turn records",
         at(layout.recording, layout.squads, recording(0, limits.recordedActions + 1, 0, 0))},
        {"a recorded action of an unknown kind",
         at(layout.recording, layout.squads, recording(0, 1, RecordActionData::kScriptGold + 1, 0))},
        {"a recorded turn of side 2", at(layout.recording, layout.squads, recording(2, 0, 0, 0))},
        {"a recorded unit twice", at(layout.recording, layout.squads, recording(0, 0, 0, 2))},
        {"200,000 remembered places of one enemy", at(layout.known, layout.orders, [&] {
             Writer out;
             out.i32(0).repeat(longList, [](Writer& w) { w.i32(3).i32(1).i32(1); });
             return out;
         }())},
        {"200,000 orders for one squad", at(layout.orders, layout.reveals, Writer().repeat(longList, [](Writer& w) {
             w.i32(3).i32(-1).i32(-1);
         }))},
        {"200,000 targets for one squad", at(layout.targets, layout.known, [&] {
             Writer out;
             out.i32(0).repeat(longList, [](Writer& w) { w.i32(1).i32(1).i32(1); });
             return out;
         }())},
        {"a squad target off the map", at(layout.targets, layout.known, [&] {
             Writer out;
             out.i32(0).repeat(1, [](Writer& w) { w.i32(1).i32(test::kMapWidth).i32(1); });
             return out;
         }())},
        {"200,000 fog clearings of one tile", at(layout.reveals, layout.end, Writer().repeat(longList, [](Writer& w) {
             w.i32(1).i32(1).i32(1);
         }))},
        {"51 objectives", at(layout.missions, layout.triggers, [&] {
             Writer out;
             out.i32(-1).i32(MatchLimits::kObjectives + 1);
             return out;
         }())},
        {"a pot of 10^30", at(layout.pot, layout.pot + 4, Writer().f32(1e30f))},
        {"a pot that is no number", at(layout.pot, layout.pot + 4, Writer().f32(std::nanf("")))},
        {"a negative pot", at(layout.pot, layout.pot + 4, Writer().f32(-1.0f))},
    };
    // The start gold follows the game mode, faction and flag bytes of the head.
    Bytes startGold = good;
    const Bytes rich = Writer().i32(2000000000).bytes;
    std::copy(rich.begin(), rich.end(), startGold.begin() + 11);
    cases.emplace_back("2,000,000,000 start gold", startGold);
    // A side record in the other's place: the second side's record twice.
    cases.emplace_back("a side in the other's place",
                       test::replaced(good, layout.sides[0], layout.sides[1],
                                Bytes(good.begin() + static_cast<long>(layout.sides[1]),
                                      good.begin() + static_cast<long>(layout.turn))));
    cases.emplace_back("a name of 100,000 bytes",
                       withSide(good, layout, 1, [](Player* p) { p->setName(std::string(100000, 'x')); }));
    cases.emplace_back("a delayed call twice", withSide(good, layout, 1, [](Player* p) {
        p->addDelayedScriptFunc("onTurnStart");
        p->addDelayedScriptFunc("onTurnStart");
    }));
    expectRefused(cases);

    // What lies at the bounds loads, as do the bytes the game wrote.
    const std::vector<std::pair<std::string, Bytes>> edges = {
        {"the sides written again", withSide(good, layout, 1, [](Player*) {})},
        {"the last round", withTurn(good, layout, 1, MatchLimits::kLastRound, lastTurn)},
        {"gold at the bound", withSide(good, layout, 0, [&](Player* p) { p->setGoldSilent(limits.gold); })},
        {"as many triggers as the bound",
         at(layout.triggers, layout.recording, Writer().repeat(limits.triggers, trigger("onTurnStart")))},
        {"the saved bytes", good},
    };
    for (const auto& entry : edges) {
        SCOPED_TRACE(entry.first);
        start(load(entry.second));
        closeMatch();
    }
    start(load(good));
}

// Continuing from a slot and taking a cloud bundle's level save read a save through the same
// check: a save past the bounds is refused on each, and the save the slot held stays.
TEST_F(MatchLimitsTest, EveryPathThatReadsASaveRefusesOnePastTheBounds)
{
    startMatch();
    const Bytes good = saved();
    const Layout layout = test::layoutOf(good);
    closeMatch();
    const Bytes late = withTurn(good, layout, 1, MatchLimits::kLastRound + 1, 3);
    const std::string name = Utility::getSavegameFileName(test::kFixtureLevel, 0);
    const std::string path = kite::KTFileUtils::sharedFileUtils()->getWritablePath() + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(late.data()),
                                                static_cast<std::streamsize>(late.size()));
    EXPECT_EQ(GameScene::createWithSavegame(test::kFixtureLevel, 0, false), nullptr);
    kite::KTPoolManager::sharedPoolManager()->pop();
    kite::KTPoolManager::sharedPoolManager()->push();

    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(good.data()),
                                                static_cast<std::streamsize>(good.size()));
    EXPECT_FALSE(SavegameBundle::unpackSavegame(reinterpret_cast<const char*>(late.data()),
                                                static_cast<int>(late.size()), name, false));
    std::ifstream file(path, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(file), {}), good) << "the slot keeps its save";
    start(GameScene::createWithSavegame(test::kFixtureLevel, 0, false));
}

// A match counts rounds and turns up to the last round and no further: the saves it writes there
// load again, and the round shown never overflows.
TEST_F(MatchLimitsTest, AMatchAtTheLastRoundPlaysOnWithoutCountingFurther)
{
    startMatch();
    const Bytes good = saved();
    const Layout layout = test::layoutOf(good);
    closeMatch();
    const int lastTurn = 2 * (MatchLimits::kLastRound + 1) - 1;
    start(load(withTurn(good, layout, 1, MatchLimits::kLastRound, lastTurn)));
    TurnHandler* turns = scene->getTurnHandler();
    ASSERT_EQ(turns->getRound(), MatchLimits::kLastRound);
    const std::string lastShown = "T_ROUND" + std::to_string(MatchLimits::kLastRound + 1);
    for (int i = 0; i < 3; ++i) {
        endTurn(activePlayer());
        frames(2);
        EXPECT_EQ(text(turns->getRoundLine()), lastShown) << i;
        pressPlay();
        EXPECT_EQ(turns->getRound(), MatchLimits::kLastRound) << i;
        EXPECT_EQ(turns->getTurnCount(), lastTurn) << i;
    }
    const Bytes again = saved();
    closeMatch();
    start(load(again));
    EXPECT_EQ(scene->getTurnHandler()->getRound(), MatchLimits::kLastRound);
}

// The game keeps to the bounds a save is checked against: what a running match cannot hold, it
// does not take, and a save it writes at the bounds loads.
TEST_F(MatchLimitsTest, TheRunningMatchKeepsWithinTheBoundsItsSaveIsCheckedAgainst)
{
    startMatch();
    const MatchLimits limits(*level, GAME_MODE_PASS_AND_PLAY);
    // As a match of a level with a script starts it.
    TriggerManager* triggers = TriggerManager::sharedInstance();
    triggers->initWithLevelId(test::kFixtureLevel);
    while (static_cast<int>(triggers->getAllTriggers().size()) < limits.triggers) {
        triggers->addScriptTrigger(
            new LevelDataTrigger(TriggerManager::kTurnStart, 0, -1, -1, -1, -1, -1, "onTurnStart", "", false, false));
    }
    triggers->addScriptTrigger(
        new LevelDataTrigger(TriggerManager::kTurnStart, 0, -1, -1, -1, -1, -1, "onTurnStart", "", false, false));
    EXPECT_EQ(static_cast<int>(triggers->getAllTriggers().size()), limits.triggers) << "one past the bound";
    triggers->removeAllTriggers();
    triggers->addScriptTrigger(
        new LevelDataTrigger(TriggerManager::kTurnStart, 0, -1, -1, -1, -1, -1, "", "silent", false, false));
    EXPECT_TRUE(triggers->getAllTriggers().empty()) << "a trigger that calls no function";

    MissionManager* missions = MissionManager::sharedInstance();
    EXPECT_TRUE(missions->createAndAddMission(MatchLimits::kObjectives - 1, true, ""));
    EXPECT_FALSE(missions->createAndAddMission(MatchLimits::kObjectives, true, ""));
    EXPECT_FALSE(missions->createAndAddMission(-1, true, ""));

    // A squad's later target replaces its earlier one; a tile off the map is none.
    side(1)->addSquadData(4, 1, 1);
    side(1)->addSquadData(5, 2, 2);
    side(1)->addSquadData(4, 3, 3);
    side(1)->addSquadData(6, test::kMapWidth, 0);
    std::vector<std::vector<int>> targets;
    for (const SquadBufferStore& entry : side(1)->getSquadData()) {
        targets.push_back({entry.squadId, entry.x, entry.y});
    }
    EXPECT_EQ(targets, (std::vector<std::vector<int>>{{5, 2, 2}, {4, 3, 3}, {6, -1, -1}}));

    // At every bound at once the save still loads.
    while (static_cast<int>(triggers->getAllTriggers().size()) < limits.triggers) {
        triggers->addScriptTrigger(
            new LevelDataTrigger(TriggerManager::kTurnStart, 0, -1, -1, -1, -1, -1, "onTurnStart", "", false, false));
    }
    side(0)->setGoldSilent(limits.gold);
    const Bytes bytes = saved();
    closeMatch();
    start(load(bytes));
    EXPECT_EQ(static_cast<int>(TriggerManager::sharedInstance()->getAllTriggers().size()), limits.triggers);
    EXPECT_EQ(side(0)->getGold(), limits.gold);
    EXPECT_EQ(TriggerManager::sharedInstance()->getLevelId(), test::kFixtureLevel);
}

// Gold in a match of two people on a level without a script: the sides' start gold and the drops
// of the level's own units, for every unit bought drops less than it cost; what is spent on top of
// that is the part of each price no drop pays back. Where the purse is a player's, its own bound
// takes the start gold's place; where a unit pays back its price, only what an int holds bounds it.
TEST_F(MatchLimitsTest, GoldIsBoundedByTheStartGoldAndTheLevelsDropsWhereTheLevelGivesThePurse)
{
    writeTwoSideLevel();
    priceUnits();
    const int purse = std::max(level->getMultiplayerMoneyMax(), level->getMultiplayerMoneyDefault());
    const int held = 2 * purse + 40 + 150 + 30;
    const MatchLimits passAndPlay(*level, GAME_MODE_PASS_AND_PLAY);
    EXPECT_EQ(passAndPlay.gold, held);
    // The base pays back 150 of its 200.
    EXPECT_EQ(passAndPlay.spentGold, held * 4);
    EXPECT_EQ(passAndPlay.unitsMade, 4 + held * 4 / 200);
    for (GameMode mode : {GAME_MODE_CAMPAIGN, GAME_MODE_ONLINE}) {
        EXPECT_EQ(MatchLimits(*level, mode).gold, 2 * MatchLimits::kMaxPurse + 40 + 150 + 30) << mode;
        EXPECT_LT(MatchLimits(*level, mode).gold, 2000000000) << mode;
    }
    sUnitData[test::kBase].goldDropMax = 200;
    EXPECT_EQ(MatchLimits(*level, GAME_MODE_PASS_AND_PLAY).gold, INT_MAX);
    // The map holds a unit on each tile and the truck's load on it.
    EXPECT_EQ(passAndPlay.unitsAtOnce, test::kMapWidth * test::kMapHeight * 2);
    EXPECT_EQ(passAndPlay.lastTurn, 2 * (MatchLimits::kLastRound + 1) - 1);
}

} // namespace
} // namespace ashvale
