#ifndef ASHVALE_MATCH_TESTS_GAMESCENEFIXTURE_H
#define ASHVALE_MATCH_TESTS_GAMESCENEFIXTURE_H

#include <string>

#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/menus/KTMenuItemSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"
#include "game/core/CampaignData.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/LevelData.h"
#include "game/core/Message.h"
#include "game/core/PlayerMessage.h"
#include "game/core/UnitData.h"
#include "game/core/Utility.h"
#include "game/hud/GlobalHud.h"
#include "game/match/GameScene.h"
#include "game/match/TurnHandler.h"
#include "game/units/Unit.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace test {

// Matches on the 6 x 5 fixture map; the test writes the level's sides and units.
class GameSceneTest : public kite::test::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        addFixtureFrames();
        kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        kite::KTSpriteFrame* button = cache->spriteFrameByName("BlueUnit");
        for (const char* name : {"ButtonLSPlay", "ButtonLSPlayPressed", "ButtonLSPlaySelect", "IconPlay", "IconEndturn",
                                 "IconEndturnPressed", "ButtonLeft1", "ButtonLeftPressed1", "ButtonLeft1Select",
                                 "ButtonRight1", "ButtonRightPressed1", "ButtonRight1Select", "IconPause",
                                 "IconPausePressed", "IconSkip", "IconSkipPressed"}) {
            cache->addSpriteFrame(button, name);
        }
        const std::vector<unsigned char> bytes = fixtureLevelFile();
        ASSERT_TRUE(LevelData::loadData(bytes.data(), bytes.size(), "match-fixture.dat"));
        installTileTable();
        installUnitTypes();
        level = LevelData::getLevelDataById(kFixtureLevel);
        ASSERT_NE(level, nullptr);
        level->getPlayerData().clear();
        level->getUnitData().clear();
    }

    void TearDown() override
    {
        if (scene != nullptr) {
            // The match's queued events reach its units while it still stands.
            frames(4);
            scene->onExit();
            scene->release();
            scene = nullptr;
        }
        // The match goes with the frame's pool, before the tables it used.
        kite::KTPoolManager::sharedPoolManager()->pop();
        kite::KTPoolManager::sharedPoolManager()->push();
        for (int i = 0; i < 8; ++i) {
            frame();
        }
        Utility::purgeApplicationContext();
        Unit::resetUnitList();
        sUnitData = nullptr;
        sUnitDataSize = 0;
        removeTileTable();
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        DrawingTest::TearDown();
    }

    void addSide(PlayerFraction faction, int x, int y) { level->getPlayerData().push_back({x, y, faction}); }

    void addUnit(int id, int type, int owner, int x, int y, int cargo = -1)
    {
        LevelDataUnit unit;
        unit.unitId = id;
        unit.unitType = type;
        unit.player = owner;
        unit.x = x;
        unit.y = y;
        unit.carriedUnitType = cargo;
        level->getUnitData().push_back(unit);
    }

    // Two sides: German (level order first) with a tank, Soviet with a base and a carried
    // infantry in a truck.
    void writeTwoSideLevel()
    {
        addSide(PLAYER_FRACTION_GERMAN, 0, 0);
        addSide(PLAYER_FRACTION_SOVIET, 4, 4);
        addUnit(3, kTank, 0, 1, 1);
        addUnit(5, kBase, 1, 3, 3);
        addUnit(7, kTruck, 1, 4, 2, kInfantry);
    }

    void start(GameScene* created)
    {
        ASSERT_NE(created, nullptr);
        scene = created;
        scene->retain();
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
    }

    static StartSettings settings(int mode, int faction, int gold = 0)
    {
        StartSettings result;
        result.gameMode = mode;
        result.faction = faction;
        result.startGold = gold;
        return result;
    }

    static void frame() { kite::KTDirector::sharedDirector()->getScheduler()->update(1.0f / 60.0f); }
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }

    Player* side(int index) const
    {
        return dynamic_cast<Player*>(scene->getPlayers()->objectAtIndex(static_cast<unsigned int>(index)));
    }
    static Player* activePlayer()
    {
        return dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"));
    }
    static int gameState() { return Utility::getApplicationContext()->getInt("game.state"); }

    // The side on turn ends it as the end-turn button does: turn done, then no interstitial.
    static void endTurn(Player* player, bool fromButton = true)
    {
        GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventEndTurnRequested, 0, 0, player));
        if (fromButton) {
            GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventEndTurnAdvertisementDone, 0, 0));
        }
    }

    // Waits out the overlay's fade and delay and presses its play button.
    void pressPlay()
    {
        frames(45);
        TurnHandler* turns = scene->getTurnHandler();
        ASSERT_TRUE(turns->isPlayButtonActive());
        turns->getPlayButton()->activate();
        frames(60);
    }

    static std::string text(kite::KTLabelTTF* label) { return label->getString(); }

    static GlobalHud* hud() { return dynamic_cast<GlobalHud*>(GameScene::getGlobalHud()); }

    LevelData* level = nullptr;
    GameScene* scene = nullptr;
};

} // namespace test
} // namespace ashvale

#endif
