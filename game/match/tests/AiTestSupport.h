/*
 * Builds a small match for tests of the computer player and takes it down again without leaving
 * state for the next test. A test calls startMatch, places its units, sends matchStarted and then
 * reads or drives the computer side through the pointers the fixture keeps. Much of the match
 * lives in process-wide tables, lists and singletons, so TearDown undoes the setup in a fixed
 * order. ActionLog can listen beside a match and turn its events into comparable text lines.
 */
#ifndef ASHVALE_MATCH_TESTS_AITESTSUPPORT_H
#define ASHVALE_MATCH_TESTS_AITESTSUPPORT_H

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "framework/core/Rand.h"
#include "game/model/CampaignData.h"
#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/model/LevelData.h"
#include "game/core/Message.h"
#include "game/core/TaskData.h"
#include "game/model/UnitData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/tests/MapTestSupport.h"
#include "game/match/AiData.h"
#include "game/match/AiPlayer.h"
#include "game/match/AiState.h"
#include "game/match/HumanPlayer.h"
#include "game/match/SquadLeader.h"
#include "game/units/Unit.h"
#include "game/units/UnitFactory.h"
#include "game/units/tests/UnitFixtureData.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace test {

// Notes the moves and attacks of a turn by unit id and tile.
class ActionLog : public IGameEventReceiver {
public:
    ActionLog()
    {
        // Each event registered here can reach handleEvent until the destructor unregisters the
        // log, so the log must outlive the part of the match it records.
        for (GameEvent event : {kGameEventMovementFinished, kGameEventAttackStarted, kGameEventFortified,
                                kGameEventCamouflaged}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 5);
        }
    }
    ~ActionLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        // A line starts with the numeric event id, and what follows depends on the message type:
        // unit 4 standing on (2,3) adds ":4@2,3".
        std::string line = std::to_string(message.getEventID());
        if (const auto* about = dynamic_cast<const UnitMessage*>(&message)) {
            Unit* unit = about->getUnit();
            line += ":" + std::to_string(unit->getID()) + "@" + std::to_string(unit->getMapPositionX()) + "," +
                    std::to_string(unit->getMapPositionY());
        }
        // The two casts are tried independently. An interaction adds the active unit before the
        // passive one, so unit 4 acting on unit 7 adds ":4>7".
        if (const auto* about = dynamic_cast<const UnitInteractionMessage*>(&message)) {
            line += ":" + std::to_string(about->getActiveUnit()->getID()) + ">" +
                    std::to_string(about->getPassiveUnit()->getID());
        }
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

// A match on a fixture map of road (terrain from `terrain`), the human side 0 and the computer
// side 1 on turn, with animations off. Tanks deal 40 without a roll, fire at range 1 and attack
// once a turn; infantry carries no weapon.
class AiTest : public kite::test::DrawingTest {
protected:
    void SetUp() override { DrawingTest::SetUp(); }

    // The method has to return void, because the ASSERT macros leave it with a plain return. The
    // data pointer is set near the end, so helpers that use it need a completed startMatch.
    void startMatch(int width, int height, const std::function<int(int, int)>& terrain)
    {
        addFixtureFrames();
        const std::vector<unsigned char> bytes = fixtureLevelFile(width, height, terrain);
        ASSERT_TRUE(LevelData::loadData(bytes.data(), bytes.size(), "ai-fixture.dat"));
        installTileTable();
        installUnitTypes();
        // These values are written after installUnitTypes so that they override the installed
        // type. With both randomization bounds at 0, a hit deals the same 40 points in each run.
        UnitData& tank = sUnitData[kTank];
        tank.combat.maxAttacks = 1;
        tank.combat.damage = 40;
        tank.combat.damageRandomizationMin = 0;
        tank.combat.damageRandomizationMax = 0;
        Unit::resetUnitList();
        Context* application = Utility::getApplicationContext();
        for (const char* key : {"active.selection", "active.player", "animation.speed"}) {
            Context::declareModifiable(key);
        }
        map = HexMap::createWithTileset("", kFixtureLevel, application);
        ASSERT_NE(map, nullptr);
        // This reference belongs to the fixture and is given back by the release in TearDown; it
        // keeps the map alive across frames.
        map->retain();
        map->onEnter();
        human = Player::createWithFraction<HumanPlayer>(PLAYER_FRACTION_GERMAN, 0, 1000, 0, 0);
        computer = Player::createWithFraction<AiPlayer>(PLAYER_FRACTION_SOVIET, 1, 1000, 0, 0);
        ASSERT_NE(computer, nullptr);
        kite::KTArray* players = kite::KTArray::create();
        players->addObject(human);
        players->addObject(computer);
        application->set("player.list", players);
        application->set("active.player", computer);
        application->set("animation.speed", Float::createWithValue(0.0f));
        // Both players' contexts hang below the map's context, so the map has to exist before they
        // are linked.
        human->getContext()->setParent(map->getContext());
        computer->getContext()->setParent(map->getContext());
        data = computer->getAiData();
        // Each test sees the one answer of the first of equal choices, as a mission does; a test
        // of the draw among them turns it on.
        data->setDrawsTies(false);
    }

    void TearDown() override
    {
        // Removed units are disposed of by queued events, which lets go of the map.
        removeAll();
        // The application context was given the player list and the active player by startMatch,
        // so it is purged before the map is released.
        Utility::purgeApplicationContext();
        if (map != nullptr) {
            map->onExit();
            // Its scheduled callbacks hold the map.
            map->cleanup();
            map->release();
        }
        // The match goes with the frame's pool, before the tables it used.
        kite::KTPoolManager::sharedPoolManager()->pop();
        // A new pool is pushed at once, so that code running after this point still has one to put
        // autoreleased objects into.
        kite::KTPoolManager::sharedPoolManager()->push();
        Unit::resetUnitList();
        EXPECT_EQ(HexMap::currentMap, nullptr) << "the match outlived its test";
        // The unit table is cleared only now, after the units and the match that read it are gone.
        sUnitData = nullptr;
        sUnitDataSize = 0;
        removeTileTable();
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        DrawingTest::TearDown();
    }

    // Removes every unit and lets the queued disposals run.
    static void removeAll()
    {
        // The units are copied out first, because removing one may change the list that is being
        // walked.
        std::vector<Unit*> units;
        for (const auto& entry : Unit::getUnitList()) {
            if (entry.second != nullptr) {
                units.push_back(entry.second);
            }
        }
        for (Unit* unit : units) {
            UnitFactory::sharedInstance()->removeUnit(unit);
        }
        // The number of frames grows with the number of units, so three units get 13 frames for
        // their queued disposals.
        for (size_t i = 0; i < units.size() + 10; ++i) {
            frame();
        }
    }

    Unit* place(int type, int owner, int x, int y, int squad = 0, int state = AiState::kWait)
    {
        // The id comes from the shared counter, so tests compare the returned pointers instead of
        // fixed ids.
        return UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(Unit::getNextUnitID(), type, owner, x, y,
                                                                              squad, state);
    }

    // Sends the match start, which builds the strategic map.
    void matchStarted()
    {
        GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventMatchStarted, 0, 0));
        // Set again after the message, so that ties stay undrawn whatever the receivers of the
        // match start did to the setting.
        data->setDrawsTies(false);
    }

    void setSeen(int x, int y, bool seen)
    {
        HexTile* tile = map->getTile(x, y);
        const int wanted = seen ? 1 : 0;
        // The flag passed to changeVisibility means removal: false raises the count and true
        // lowers it. The loops bring the count to exactly 1 or 0, also when units placed earlier
        // have already added to it.
        while (tile->getVisibilityCount() < wanted) {
            tile->changeVisibility(false);
        }
        while (tile->getVisibilityCount() > wanted) {
            tile->changeVisibility(true);
        }
    }
    void setAllSeen(bool seen)
    {
        for (int x = 0; x < map->getMapWidth(); ++x) {
            for (int y = 0; y < map->getMapHeight(); ++y) {
                setSeen(x, y, seen);
            }
        }
    }

    SquadLeader* squadOf(int squadId)
    {
        // Null is answered both for a squad without a leader and for a leader whose component is
        // not a SquadLeader, so callers have to check the result.
        Unit* leader = computer->getSquadLeader(squadId);
        return leader != nullptr ? dynamic_cast<SquadLeader*>(leader->getSquadLeaderComp()) : nullptr;
    }

    // Advances the scheduler by a fixed sixtieth of a second, so tests do not depend on the real
    // clock.
    static void frame() { kite::KTDirector::sharedDirector()->getScheduler()->update(1.0f / 60.0f); }

    HexMap* map = nullptr;
    Player* human = nullptr;
    AiPlayer* computer = nullptr;
    AiData* data = nullptr;
};

} // namespace test
} // namespace ashvale

#endif
