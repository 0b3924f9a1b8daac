#ifndef ASHVALE_HUD_TESTS_HUDMATCHTEST_H
#define ASHVALE_HUD_TESTS_HUDMATCHTEST_H

// A match scene on the fixture map, with the frames of the in-game popups and the mission log,
// for the tests of what the match shows over the map.

#include <string>
#include <vector>

#include "engine/base/KTDirector.h"
#include "game/model/CampaignData.h"
#include "game/model/LevelData.h"
#include "game/model/UnitData.h"
#include "game/core/Utility.h"
#include "game/match/EndTurnQuestion.h"
#include "game/map/tests/MapTestSupport.h"
#include "game/match/GameScene.h"
#include "game/model/StartSettings.h"
#include "game/script/MissionManager.h"
#include "game/ui/tests/SettingsTestSupport.h"
#include "game/units/Unit.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace test {

class HudMatchTest : public SettingsSceneTest {
protected:
    // Leaves the fixture level without sides or units; each test adds its own.
    void SetUp() override
    {
        SettingsSceneTest::SetUp();
        // The question before a turn ends with units left is a test of its own.
        EndTurnQuestion::setOn(false);
        // The large frame's pieces at the bundle's sizes: a short edge leaves a short page little room.
        for (const char* name : {"PopupLarge_01", "PopupLarge_04"}) {
            addFrame(name, 360, 24);
        }
        addFrame("PopupLarge_02", 360, 40);
        addFrame("PopupLarge_03", 360, 40);
        for (const char* name : {"IconMenu", "IconMenuPressed", "IconSettings", "IconSettingsPressed",
                                 "IconSurrender", "IconSurrenderPressed"}) {
            addFrame(name, 28, 28);
        }
        for (const char* metal : {"Gold", "Silver"}) {
            for (const char* suffix : {"1", "2"}) {
                addFrame((std::string("MissionFrame") + metal + "Top" + suffix).c_str(), 200, 20);
                addFrame((std::string("MissionFrame") + metal + suffix).c_str(), 200, 20);
                addFrame((std::string("MissionFrame") + metal + "Bottom" + suffix).c_str(), 200, 20);
            }
        }
        for (const char* icon : {"MissionDone", "MissionFailed", "MissionProgress"}) {
            addFrame(icon, 20, 20);
        }
        addFixtureFrames();
        const std::vector<unsigned char> bytes = fixtureLevelFile();
        ASSERT_TRUE(LevelData::loadData(bytes.data(), bytes.size(), "hud-fixture.dat"));
        installTileTable();
        installUnitTypes();
        level = LevelData::getLevelDataById(kFixtureLevel);
        ASSERT_NE(level, nullptr);
        level->getPlayerData().clear();
        level->getUnitData().clear();
    }

    void TearDown() override
    {
        // The match goes before the tables it used.
        director->replaceScene(kite::KTScene::create());
        advance(0.2f);
        MissionManager::purgeInstance();
        Utility::purgeApplicationContext();
        Unit::resetUnitList();
        sUnitData = nullptr;
        sUnitDataSize = 0;
        removeTileTable();
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
        SettingsSceneTest::TearDown();
    }

    // Starts a match of the fixture level with the sides and units added to `level`, the German
    // side first, and runs it as the scene.
    void runMatch(GameMode mode, int startGold)
    {
        StartSettings settings;
        settings.gameMode = mode;
        settings.faction = PLAYER_FRACTION_GERMAN;
        settings.startGold = startGold;
        match = GameScene::createWithLevelId(kFixtureLevel, settings, nullptr, false);
        ASSERT_NE(match, nullptr);
        director->replaceScene(match);
        advance(0.1f);
        ASSERT_EQ(director->getRunningScene(), match);
    }

    LevelData* level = nullptr;
    GameScene* match = nullptr;
};

} // namespace test
} // namespace ashvale

#endif
