#ifndef ASHVALE_MATCH_TESTS_GAMESCENEFIXTURE_H
#define ASHVALE_MATCH_TESTS_GAMESCENEFIXTURE_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/menus/KTMenuItemSprite.h"
#include "engine/platform/KTUserDefault.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"
#include "game/match/EndTurnQuestion.h"
#include "game/model/CampaignData.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/model/LevelData.h"
#include "game/core/Message.h"
#include "game/core/PlayerMessage.h"
#include "game/model/UnitData.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/hud/GlobalHud.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/match/GameEndHandler.h"
#include "game/match/GameScene.h"
#include "game/match/TurnHandler.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/Popup.h"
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
        // The question before a turn ends with units left is a test of its own.
        EndTurnQuestion::setOn(false);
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
        // A profile the test made or changed goes with it: left in memory, it would be the next
        // test's profile, purse and experience included.
        PlayerProfile::purgeInstance();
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

    // The fixture's level naming a script file, with `triggers` (the trigger count and records)
    // in place of none; it replaces the fixture's level and has no sides or units yet.
    void useScriptedLevel(const std::string& scriptFile, const std::vector<unsigned char>& triggers)
    {
        std::vector<unsigned char> bytes = fixtureLevelFile();
        const std::vector<unsigned char> plain = {0, 0, 0, 1, 'I', 0, 0, 0, 0, 0, 0, 0, 0};
        auto at = std::search(bytes.begin(), bytes.end(), plain.begin(), plain.end());
        ASSERT_NE(at, bytes.end());
        std::vector<unsigned char> scripted = {0, 0, 0, 1, 'I', 0, 0, 0, static_cast<unsigned char>(scriptFile.size())};
        scripted.insert(scripted.end(), scriptFile.begin(), scriptFile.end());
        scripted.insert(scripted.end(), triggers.begin(), triggers.end());
        at = bytes.erase(at, at + static_cast<long>(plain.size()));
        bytes.insert(at, scripted.begin(), scripted.end());
        // The fixture's tables are its own: they leave before the level data goes and come back after.
        removeTileTable();
        sUnitData = nullptr;
        sUnitDataSize = 0;
        LevelData::releaseLevelData();
        ASSERT_TRUE(LevelData::loadData(bytes.data(), bytes.size(), "scripted.dat"));
        installTileTable();
        installUnitTypes();
        level = LevelData::getLevelDataById(kFixtureLevel);
        level->getPlayerData().clear();
        level->getUnitData().clear();
    }

    // The fixture's level on a map of the given size instead of the fixture's; no sides or units yet.
    void useMapOfSize(int width, int height)
    {
        const std::vector<unsigned char> bytes = fixtureLevelFile(width, height);
        removeTileTable();
        sUnitData = nullptr;
        sUnitDataSize = 0;
        LevelData::releaseLevelData();
        ASSERT_TRUE(LevelData::loadData(bytes.data(), bytes.size(), "sized.dat"));
        installTileTable();
        installUnitTypes();
        level = LevelData::getLevelDataById(kFixtureLevel);
        level->getPlayerData().clear();
        level->getUnitData().clear();
    }

    // The game-over popup holds its match: it closes before the match goes.
    void closeGameOverPopup()
    {
        if (auto* popup = dynamic_cast<Popup*>(scene->getGameEndHandler()->getPopup())) {
            popup->dismiss();
            frames(30);
        }
        EXPECT_FALSE(NotificationManager::sharedInstance()->isActive());
        NotificationManager::purgeInstance();
    }

    // Ends the running match as TearDown does, so that another can start.
    void closeMatch()
    {
        frames(4);
        leaveMatch();
        frames(8);
    }

    // Ends the running match at once, whatever it still has queued or running, as the director
    // leaves a scene: its actions and timers end with it.
    void leaveMatch()
    {
        scene->onExit();
        scene->cleanup();
        scene->release();
        scene = nullptr;
        kite::KTPoolManager::sharedPoolManager()->pop();
        kite::KTPoolManager::sharedPoolManager()->push();
    }

    // The running match saved in `version` through the file at `path`.
    std::vector<unsigned char> savedBytes(const std::string& path, int version)
    {
        DataOutputStream* out = DataOutputStream::createWithFileName(path);
        EXPECT_NE(out, nullptr);
        scene->writeSaveGameData(out, version);
        EXPECT_TRUE(out->close());
        std::ifstream file(path, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    static GameScene* load(const std::vector<unsigned char>& bytes)
    {
        return GameScene::createWithSavegame(DataInputStream::createWithData(bytes.data(), bytes.size(), "t.sav"),
                                             false);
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

    // The fixture's level as a map of the multiplayer campaign, as the online maps are.
    void listAsMultiplayerMap()
    {
        CampaignData::releaseCampaignData();
        sCampaignData = new CampaignData[1];
        sCampaignDataSize = 1;
        sCampaignData[0].id = level->getCampaignId();
        sCampaignData[0].multiplayer = true;
        sCampaignData[0].levelIds = {level->getId()};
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

    // Two sides whose infantry camouflages by itself: the German sniper stands beside a neutral
    // base, the Soviet one three tiles along the row. Each side keeps a base far off, so that
    // neither has lost.
    void writeSniperLevel()
    {
        sUnitData[kInfantry].autoCamouflage = true;
        addSide(PLAYER_FRACTION_GERMAN, 0, 0);
        addSide(PLAYER_FRACTION_SOVIET, 4, 4);
        addUnit(3, kInfantry, 0, 1, 1);
        addUnit(5, kBase, -1, 1, 2);
        addUnit(7, kInfantry, 1, 4, 1);
        addUnit(9, kBase, 0, 0, 4);
        addUnit(11, kBase, 1, 4, 4);
    }

    // One step of a walk as the walk reports it, without the walk's animation.
    void stepTo(Unit* unit, int x, int y)
    {
        unit->getTile()->removeUnit(unit);
        unit->setMapPosition(x, y);
        unit->setPosition(scene->getMap()->getPixelCoordinates(static_cast<float>(x), static_cast<float>(y)));
        scene->getMap()->getTile(x, y)->addUnit(unit);
        GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventEnteredTile, 0, 0, unit));
    }

    void start(GameScene* created)
    {
        ASSERT_NE(created, nullptr);
        scene = created;
        scene->retain();
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
    }

    static StartSettings settings(GameMode mode, int faction, int gold = 0)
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

// A match whose saves and profile go to a data folder of the test's own, removed afterwards.
class SavingGameSceneTest : public GameSceneTest {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ashvale-save-XXXXXX";
        root = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        kite::KTUserDefault::purgeSharedUserDefault();
        GameSceneTest::SetUp();
    }

    void TearDown() override
    {
        GameSceneTest::TearDown();
        kite::KTUserDefault::purgeSharedUserDefault();
        std::filesystem::remove_all(root);
        unsetenv("XDG_DATA_HOME");
    }

    std::string root;
};

} // namespace test
} // namespace ashvale

#endif
